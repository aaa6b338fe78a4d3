#!/usr/bin/env bash
# Gives a newcomer something to play: when the build folder has no config.ini yet, writes one
# with a demo channel, a short test-pattern clip made here with ffmpeg. An existing
# config.ini is never touched.
set -euo pipefail
build=${1:-build}
config="$build/config.ini"
[[ -e "$config" ]] && exit 0
clip="$(cd "$build" && pwd)/demo.mkv"
if [[ ! -e "$clip" ]]; then
  ffmpeg -loglevel error -y \
    -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i sine=frequency=440 \
    -t 30 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$clip"
fi
printf '[RowCount]\nCount=2\n[Channel]\nName1=Демо: тестовая таблица\nUrl1=%s\n' "$clip" > "$config"
