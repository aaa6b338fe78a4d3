#!/usr/bin/env bash
# Checks of the Debian package, built from BUILD into a folder of its own.
#   package-check.sh build BUILD FOLDER       builds the package
#   package-check.sh contents FOLDER VERSION  what it holds, and the version its documents name
#   package-check.sh lintian FOLDER VERSION   Debian's checker finds no error and no warning
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

package_file() {
  local deb="$1/efir_$2_amd64.deb"
  [[ -f "$deb" ]] || fail "no $(basename "$deb"): $(ls "$1")"
  echo "$deb"
}

check_build() {
  local build=$1 folder=$2
  rm -rf "$folder"
  cpack --config "$build/CPackConfig.cmake" -B "$folder" >/dev/null
}

check_contents() {
  local folder=$1 version=$2 deb
  deb=$(package_file "$folder" "$version")
  local contents
  contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
  for file in ./usr/bin/efir ./usr/share/applications/efir.desktop \
    ./usr/share/metainfo/efir.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/efir.svg \
    ./usr/share/man/man1/efir.1.gz ./usr/share/doc/efir/copyright \
    ./usr/share/doc/efir/changelog.gz; do
    grep -qx "$file" <<<"$contents" || fail "the package lacks $file"
  done
  for size in 16 22 24 32 48 64 128 256; do
    grep -qx "./usr/share/icons/hicolor/${size}x${size}/apps/efir.png" <<<"$contents" ||
      fail "the package lacks the ${size}x${size} icon"
  done

  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  for package in libqt6widgets6 libmpv2 libavcodec59 libswscale6 fonts-wine qt6-qpa-plugins \
    qt6-wayland; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "no dependency on $package: $depends"
  done

  # A new version comes with its entry in the changelog and its release in the metadata.
  local root="$folder/root"
  dpkg-deb -x "$deb" "$root"
  local latest
  latest=$(zcat "$root/usr/share/doc/efir/changelog.gz" | head -n 1)
  [[ $latest == "efir ($version) "* ]] || fail "the changelog starts with: $latest"
  grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/efir.metainfo.xml" ||
    fail "the metadata has no release $version"
}

check_lintian() {
  local deb
  deb=$(package_file "$1" "$2")
  lintian --fail-on error,warning "$deb" || fail "lintian found errors or warnings"
}

case $1 in
  build) check_build "$2" "$3" ;;
  contents) check_contents "$2" "$3" ;;
  lintian) check_lintian "$2" "$3" ;;
  *) fail "unknown check $1" ;;
esac
