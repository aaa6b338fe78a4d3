#!/usr/bin/env bash
# Runs every test. Tests that need a display get a private Xvfb server started here,
# with Mesa's software OpenGL; the others use Qt's offscreen platform.
set -euo pipefail
build=${1:-build}
export LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
