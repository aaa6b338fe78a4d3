#!/usr/bin/env bash
# Runs every fuzz target built in a build folder configured with -DEFIR_FUZZ=ON, one after
# another, each for a number of seconds (60 unless given), and fails on the first finding.
#   run-fuzzers.sh BUILD [SECONDS]
# Each target starts from its corpus in the tree (fuzz/<folder>/<Reader>.corpus/) and adds
# what it finds to a working corpus in the build folder; a finding is written there as
# crash-*, leak-* or timeout-*: fix it, then keep the input in the tree's corpus.
set -euo pipefail
build=${1:?usage: $0 BUILD [SECONDS]}
seconds=${2:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
export LSAN_OPTIONS="suppressions=$top/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
while IFS= read -r corpus; do
  reader=$(basename "$corpus" .corpus)
  fuzzer=$build/fuzz/${reader}Fuzzer
  [[ -x $fuzzer ]] || { echo "$fuzzer is not built" >&2; exit 1; }
  work=$build/fuzz/work/$reader
  mkdir -p "$work/corpus"
  dictionary=(); [[ -f ${corpus%.corpus}.dict ]] && dictionary=(-dict="${corpus%.corpus}.dict")
  echo "== $reader: $seconds s"
  # A case that takes 10 s is a hang; each case may use 2 GB.
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "${dictionary[@]}" -artifact_prefix="$work/" "$work/corpus" "$corpus" </dev/null >"$work/log" 2>&1; then
    tail -n 40 "$work/log"
    echo "$reader: a finding, kept in $work/" >&2
    status=1
    break
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "$work/log" | sed "s/^/$reader: /"
done < <(find "$top/fuzz" -name '*.corpus' -type d | sort)
exit $status
