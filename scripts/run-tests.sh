#!/usr/bin/env bash
# Runs every test. Tests that need a display get a private Xvfb server started here, with
# Mesa's software OpenGL, and the playback ones run once more on a private headless Weston,
# as in a Wayland session; the others use Qt's offscreen platform.
set -euo pipefail
build=${1:-build}  # any further arguments go to ctest, e.g. -L wayland
export LIBGL_ALWAYS_SOFTWARE=1

# A headless Weston in a runtime folder of its own (mktemp makes it private), ended with
# this script. No idle time: the shell would lock the screen in a long run.
start_weston() {
  XDG_RUNTIME_DIR=$(mktemp -d)
  WAYLAND_DISPLAY=wayland-efir-test
  export XDG_RUNTIME_DIR WAYLAND_DISPLAY
  weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --width=1280 --height=1024 \
    --idle-time=0 >"$XDG_RUNTIME_DIR/weston.log" 2>&1 &
  weston=$!
  local deadline=$((SECONDS + 30))
  until [[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]]; do
    if ! kill -0 "$weston" 2>/dev/null || ((SECONDS >= deadline)); then
      cat "$XDG_RUNTIME_DIR/weston.log" >&2
      echo "Weston did not start" >&2
      exit 1
    fi
    sleep 0.05
  done
}

# A session bus of the run's own, as a desktop session has. Without one, libdbus would start a
# bus for the X display from every test program that plays (a fork of a threaded process, which
# the sanitizers cannot take) and leave it running. Tests that need a bus, or none, set their own.
start_session_bus() {
  local started
  started=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$started")
  bus=$(sed -n 2p <<<"$started")
  export DBUS_SESSION_BUS_ADDRESS
}

end_run() {
  kill $weston $bus 2>/dev/null || true
  wait $weston 2>/dev/null || true
  rm -rf "${XDG_RUNTIME_DIR:-}"
}

weston="" bus=""
trap end_run EXIT
start_weston
start_session_bus
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "${@:2}"
