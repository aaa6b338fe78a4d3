#!/usr/bin/env bash
# Installs the Debian 12 packages efir needs, touching apt only when something is missing.
#   install-deps.sh run    what building, running and packaging need (make run, make package)
#   install-deps.sh test   that, and what the tests, the benchmarks and the checks add (make test)
set -euo pipefail

# The compiler and the build tools, Qt, the player engine and libcurl for efir's own connections, Qt's X11 and Wayland plugins, the
# Tahoma font of the window, rsvg-convert for the icons, ffmpeg for the first run's demo clip,
# and dpkg-shlibdeps and file for the package's dependencies.
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins qt6-wayland
  libmpv-dev libcurl4-openssl-dev
  fonts-wine
  librsvg2-bin ffmpeg
  dpkg-dev file
)

# The test and benchmark libraries; a private X server, a window manager, X tools, a headless
# Wayland compositor and a session bus for the tests that show windows; the stock player; the
# formatter and the linter; the checkers of the desktop entry, the metadata and the package;
# openssl for the test certificates of the TLS servers.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libxcb1-dev x11-utils xdotool openbox weston dbus dbus-x11
  mpv pulseaudio
  clang-format clang-tidy
  desktop-file-utils appstream lintian
  openssl
)

missing_of() {
  local package status
  for package; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || echo "$package"
  done
}

case ${1:-} in
  run | test) ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

mapfile -t missing_run < <(missing_of "${run_packages[@]}")
missing_test=()
[[ $1 == test ]] && mapfile -t missing_test < <(missing_of "${test_packages[@]}")
missing=("${missing_run[@]}" "${missing_test[@]}")
((${#missing[@]} > 0)) || exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
# Building and running need nothing that these packages only recommend (hardware decoders, GTK
# themes, documentation): leaving it out keeps a first `make run` light.
if ((${#missing_run[@]} > 0)); then
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing_run[@]}"
fi
if ((${#missing_test[@]} > 0)); then
  "${sudo[@]}" apt-get install -y -q "${missing_test[@]}"
fi
