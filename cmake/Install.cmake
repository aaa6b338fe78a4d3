# Installing efir as a desktop application: the program, its menu entry, its icon in every
# size a desktop asks for, its AppStream metadata, and its documents.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/Documentation.cmake)

set(efir_data ${PROJECT_SOURCE_DIR}/data)
set(efir_icon ${efir_data}/efir.svg)
set(efir_icon_sizes 16 22 24 32 48 64 128 256)

install(TARGETS efir RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${efir_data}/efir.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${efir_data}/efir.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${efir_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The PNG sizes are drawn from the SVG when the build is configured and a size is missing or
# older than the SVG, so that they are plain files for the resources below. A configure that
# finds them drawn leaves them alone: a new time stamp would rebuild the resources and relink.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${efir_icon})
set(efir_pngs)
foreach(size IN LISTS efir_icon_sizes)
  set(folder ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
  file(MAKE_DIRECTORY ${folder})
  if(${efir_icon} IS_NEWER_THAN ${folder}/efir.png)
    execute_process(
      COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${folder}/efir.png ${efir_icon}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
  list(APPEND efir_pngs ${folder}/efir.png)
  install(FILES ${folder}/efir.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The window's own icon, for a copy that runs from anywhere, installed or not.
qt_add_resources(efir efir_icons PREFIX / BASE ${CMAKE_BINARY_DIR} FILES ${efir_pngs})
