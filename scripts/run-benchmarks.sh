#!/usr/bin/env bash
# Runs every benchmark program and prints its figures.
set -euo pipefail
build=${1:-build}
export LIBGL_ALWAYS_SOFTWARE=1
for bench in "$build"/bench/*_bench; do
  echo "== $(basename "$bench")"
  xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" "$bench"
done
