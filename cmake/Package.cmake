# The Debian package, built by `make package`: efir_<version>_amd64.deb, installing under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME efir)
set(CPACK_PACKAGE_VENDOR efir)
set(CPACK_PACKAGE_CONTACT "efir developers <efir@efir.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for network TV streams from a channel list")
# Shown by apt and the package managers as it is: no line may pass 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "A small desktop player for network TV streams. It keeps a list of channels,
each a name and a stream address (mms, HTTP, HLS, RTSP, RTMP, UDP or a local
file), and plays the one chosen with a double click in its window. An M3U
playlist plays as an address and, dropped on the list, adds one channel per
entry. The picture can be shown full screen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://efir.example.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the scan of the linked libraries cannot see, because it is loaded at run time: the
# player engine, the codecs of the first key frame efir decodes itself, the Tahoma font of the
# window, and Qt's X11 and Wayland platform plugins.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libmpv2, libavcodec59, libswscale6, fonts-wine, qt6-qpa-plugins, qt6-wayland")
include(CPack)
