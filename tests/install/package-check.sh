#!/usr/bin/env bash
# Builds the Debian package from BUILD into a folder of its own and checks what it holds.
#   package-check.sh BUILD FOLDER VERSION
set -euo pipefail
build=$1 folder=$2 version=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$folder"
cpack --config "$build/CPackConfig.cmake" -B "$folder" >/dev/null
deb="$folder/efir_${version}_amd64.deb"
[[ -f "$deb" ]] || fail "no $(basename "$deb"): $(ls "$folder")"

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in ./usr/bin/efir ./usr/share/applications/efir.desktop \
  ./usr/share/metainfo/efir.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/efir.svg; do
  grep -qx "$file" <<<"$contents" || fail "the package lacks $file"
done
for size in 16 22 24 32 48 64 128 256; do
  grep -qx "./usr/share/icons/hicolor/${size}x${size}/apps/efir.png" <<<"$contents" ||
    fail "the package lacks the ${size}x${size} icon"
done

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libmpv2 fonts-wine qt6-qpa-plugins qt6-wayland; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "no dependency on $package: $depends"
done
