#!/usr/bin/env bash
# The layer check names every offending include, and only those, in a tree made to break
# each rule (including by relative paths), and fails.
set -uo pipefail
here=$(dirname "$0")
output=$("$here/../../scripts/check-layers.sh" "$here/violations" 2>/dev/null)
status=$?
if ((status == 0)); then
  echo "the check passed a tree that breaks the rules"
  exit 1
fi
diff <(echo "$output") "$here/violations/expected.txt"
