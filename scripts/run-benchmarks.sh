#!/usr/bin/env bash
# Runs every benchmark program and prints its figures.
set -euo pipefail
build=${1:-build}
export LIBGL_ALWAYS_SOFTWARE=1
# A session bus of the run's own, as for the tests: without one, every benchmark that plays
# would have libdbus start a bus for its X display and leave it running.
dbus-run-session -- bash -c '
  for bench in "$1"/bench/*_bench; do
    echo "== $(basename "$bench")"
    xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" "$bench"
  done' _ "$build"
