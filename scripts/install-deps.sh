#!/usr/bin/env bash
# Installs the Debian 12 packages efir needs, touching apt only when something is missing.
#   install-deps.sh run    what building, running and packaging need (make run, make package)
#   install-deps.sh test   that, and what the tests, the benchmarks and the checks add (make test)
set -euo pipefail

# The compiler and the build tools, Qt and the player engine, libavcodec for the first key frame
# efir decodes itself, Qt's X11 and Wayland plugins, the Tahoma font of the window, rsvg-convert
# for the icons, ffmpeg for the first run's demo clip, dpkg-shlibdeps and file for the
# package's dependencies, man-db for `man efir` once it is installed, libcurl for every
# connection efir makes itself, and expat and zlib for the programme guide.
run_packages=(
  build-essential make cmake ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins qt6-wayland
  libmpv-dev libavcodec-dev libavutil-dev libswscale-dev
  libexpat1-dev zlib1g-dev libcurl4-openssl-dev
  fonts-wine
  librsvg2-bin ffmpeg
  dpkg-dev file man-db
)

# The test and benchmark libraries; a private X server, a window manager, X tools, a headless
# Wayland compositor and a session bus for the tests that show windows; playerctl, as the
# desktop's media controls call a player on the bus; the stock player; the formatter and the
# linter; clang with its libFuzzer for the fuzz targets; the checkers of the desktop entry, the
# metadata and the package; openssl for the test certificates of the TLS servers.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libxcb1-dev x11-utils xdotool openbox weston dbus dbus-x11 playerctl
  mpv pulseaudio
  clang-format clang-tidy
  clang libclang-rt-14-dev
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

# Building and running need nothing that these packages only recommend (hardware decoders, GTK
# themes, documentation): leaving it out keeps a first `make run` light.
install_run=(apt-get install -y -q --no-install-recommends "${missing_run[@]}")
install_test=(apt-get install -y -q "${missing_test[@]}")

# Root installs them itself, a user through sudo; anyone else is told what to ask root for.
apt=(env DEBIAN_FRONTEND=noninteractive)
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    asks="apt-get update"
    ((${#missing_run[@]} > 0)) && asks+=" && ${install_run[*]}"
    ((${#missing_test[@]} > 0)) && asks+=" && ${install_test[*]}"
    echo "efir needs Debian packages that only root can install here (no sudo); as root, run: $asks" >&2
    exit 1
  fi
  apt=(sudo "${apt[@]}")
fi

echo "Installing: ${missing[*]}"
"${apt[@]}" apt-get update -q
if ((${#missing_run[@]} > 0)); then "${apt[@]}" "${install_run[@]}"; fi
if ((${#missing_test[@]} > 0)); then "${apt[@]}" "${install_test[@]}"; fi
