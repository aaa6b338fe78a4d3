#!/usr/bin/env bash
# A configure of a build folder already configured leaves what the first one made as it was, so
# that a second `make run` rebuilds and relinks nothing.
#   rebuild-check.sh SOURCE FOLDER
set -euo pipefail
source=$1 build=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Every file the configure makes for the build to use, with its time stamp.
stamps() {
  find "$build/icons" "$build/documents" "$build/include" -type f -printf '%p %T@\n' | sort
}

rm -rf "$build"
cmake -S "$source" -B "$build" -G Ninja -DBUILD_TESTING=OFF >/dev/null
first=$(stamps)
[[ -n "$first" ]] || fail "the configure made no icons, documents or headers"
cmake -S "$source" -B "$build" -G Ninja -DBUILD_TESTING=OFF >/dev/null
second=$(stamps)
[[ "$first" == "$second" ]] || fail "the second configure wrote again: $(diff <(echo "$first") <(echo "$second") | grep '^>' | head -3)"
rm -rf "$build"
