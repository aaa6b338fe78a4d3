#!/usr/bin/env bash
# Checks the layer rules on the includes of the sources under a folder (the source tree by
# default): platform/ includes nothing from app/, channels/ or playback/; channels/ nothing
# from playback/; playback/ nothing from channels/. Prints every offending include as
# file:line and fails when there is one.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A forbidden=(
  [platform]="app channels playback"
  [channels]="playback"
  [playback]="channels"
)

# The folder, relative to the top, of the file an include names. A path that starts from the
# including file's folder, or names a file there, counts where it lands.
included_top() {
  local file=$1 included=$2 here
  here=$(dirname "$file")
  if [[ $included == ./* || $included == ../* || -e $here/$included ]]; then
    included=$(realpath -m --relative-to=. "$here/$included")
  fi
  echo "${included%%/*}"
}

broken=0
for layer in platform channels playback; do
  [[ -d $layer ]] || continue
  while IFS=: read -r file line text; do
    included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*)[">].*/\1/' <<<"$text")
    top=$(included_top "$file" "$included")
    for folder in ${forbidden[$layer]}; do
      [[ $top == "$folder" ]] || continue
      echo "$file:$line: $text: $layer/ includes nothing from $folder/"
      broken=$((broken + 1))
    done
  done < <(grep -rnE --include='*.cpp' --include='*.h' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$layer" | sort -t: -k1,1 -k2,2n)
done

if ((broken > 0)); then
  echo "$broken include(s) break the layer rules" >&2
  exit 1
fi
