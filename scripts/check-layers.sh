#!/usr/bin/env bash
# Checks the layer rules on the includes of the sources under a folder (the source tree by
# default), prints every offending include as file:line, and fails when there is one:
# - platform/ includes nothing from app/, channels/ or playback/; channels/ nothing from
#   playback/; playback/ nothing from channels/ but the list's rules (channels/list/);
# - inside platform/, each room includes only the rooms below it (the rules table);
#   platform/com/ includes no Qt either;
# - no include cycle inside platform/, between files (a header and its source count as one)
#   or between folders.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The rooms a layer must not include. A file belongs to the deepest layer named here that holds
# it. A room stands for its sub-folders too, except those that hold the including file.
declare -A forbidden=(
  [platform]="app channels playback"
  [platform/com]="platform/ini platform/forms platform/net platform/streams platform/pipe platform/ts platform/hls platform/feeds platform/desktop platform/media platform/guide platform/text platform/timeshift"
  [platform/text]="platform/com platform/ini platform/forms platform/net platform/streams platform/pipe platform/ts platform/hls platform/feeds platform/desktop platform/media platform/guide platform/timeshift"
  [platform/net]="platform/ini platform/forms platform/streams platform/pipe platform/ts platform/hls platform/feeds platform/desktop platform/media platform/guide platform/text platform/timeshift"
  [platform/streams]="platform/ini platform/forms platform/pipe platform/ts platform/hls platform/feeds platform/desktop platform/media platform/guide platform/timeshift"
  [platform/pipe]="platform/ini platform/forms platform/ts platform/hls platform/feeds platform/desktop platform/media platform/guide platform/timeshift"
  [platform/ts]="platform/ini platform/forms platform/hls platform/feeds platform/desktop platform/media platform/guide platform/timeshift"
  [platform/hls]="platform/ini platform/forms platform/feeds platform/desktop platform/media platform/guide platform/timeshift"
  [platform/feeds]="platform/ini platform/forms platform/desktop platform/media platform/guide platform/timeshift"
  [platform/timeshift]="platform/ini platform/forms platform/hls platform/feeds platform/desktop platform/media platform/guide"
  [platform/desktop]="platform/ini platform/forms platform/net platform/streams platform/pipe platform/ts platform/hls platform/feeds platform/media platform/timeshift"
  [platform/guide]="platform/com platform/ini platform/forms platform/streams platform/pipe platform/ts platform/hls platform/feeds platform/desktop platform/media platform/timeshift"
  [platform/media/engine]="platform/media"
  [platform/media/video]="platform/media platform/media/engine"
  [platform/media/keyframe]="platform/media"
  [channels]="playback"
  [playback]="channels"
)

# The rooms a layer may include all the same, inside one it must not.
declare -A allowed=(
  [playback]="channels/list"
)

# The file an include names, relative to the top. A path that starts from the including file's
# folder, or names a file there, counts where it lands.
included_path() {
  local file=$1 included=$2 here
  here=$(dirname "$file")
  if [[ $included == ./* || $included == ../* || -e $here/$included ]]; then
    included=$(realpath -m --relative-to=. "$here/$included")
  fi
  echo "$included"
}

layer_of() {
  local folder=$1
  while [[ $folder != . && -z ${forbidden[$folder]+set} ]]; do folder=$(dirname "$folder"); done
  echo "$folder"
}

# Whether a file in `folder` lies in `room` in the sense of the rules table.
in_room() {
  local folder=$1 room=$2 layer=$3
  [[ $folder == "$room" ]] && return 0
  [[ $folder == "$room"/* && $layer != "$room" && $layer != "$room"/* ]]
}

# Whether a file in `folder` lies in a room the layer may include all the same.
exempt() {
  local folder=$1 layer=$2 room
  for room in ${allowed[$layer]-}; do
    [[ $folder == "$room" || $folder == "$room"/* ]] && return 0
  done
  return 1
}

broken=0
say() {
  echo "$1"
  broken=$((broken + 1))
}

includes() {
  grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' \
    "$@" 2>/dev/null | sort -t: -k1,1 -k2,2n
}

file_edges=() folder_edges=()
while IFS=: read -r file line text; do
  included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*)[">].*/\1/' <<<"$text")
  path=$(included_path "$file" "$included")
  layer=$(layer_of "$(dirname "$file")")
  [[ $layer == . ]] && continue
  for room in ${forbidden[$layer]}; do
    in_room "$(dirname "$path")" "$room" "$layer" || continue
    exempt "$(dirname "$path")" "$layer" && continue
    say "$file:$line: $text: $layer/ includes nothing from $room/"
  done
  if [[ $layer == platform/com && $included == Q* ]]; then
    say "$file:$line: $text: platform/com/ includes no Qt"
  fi
  if [[ $file == platform/* && $path == platform/* ]]; then
    file_edges+=("${file%.*} ${path%.*}")
    [[ $(dirname "$file") != "$(dirname "$path")" ]] &&
      folder_edges+=("$(dirname "$file") $(dirname "$path")")
  fi
done < <(includes app channels playback platform)

# tsort names the members of each cycle it meets, one a line, after a line saying so.
report_cycles() {
  local what=$1 cycle
  shift
  cycle=$(printf '%s\n' "$@" | tsort 2>&1 >/dev/null | grep -v 'input contains a loop' |
    sed 's/^tsort: //' | awk '!seen[$0]++' | paste -sd' ' || true)
  [[ -z $cycle ]] || say "include cycle between $what inside platform/: $cycle"
}
((${#file_edges[@]} == 0)) || report_cycles files "${file_edges[@]}"
((${#folder_edges[@]} == 0)) || report_cycles folders "${folder_edges[@]}"

if ((broken > 0)); then
  echo "$broken include(s) break the layer rules" >&2
  exit 1
fi
