#!/usr/bin/env bash
# Checks of efir installed into a prefix, as a user's desktop finds it.
#   install-checks.sh install BUILD PREFIX   installs, and checks that every file is there
#   install-checks.sh run PREFIX             the installed program keeps its list in the XDG home
#   install-checks.sh window PREFIX          its X window carries the icon and the desktop name
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits until the program watches for the session's end, so that SIGTERM closes its window
# as a user's close does instead of killing it.
wait_until_watching() {
  local pid=$1 caught deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    kill -0 "$pid" 2>/dev/null || fail "efir ended while starting"
    # Until the exec, the child is the shell, with the shell's signal handlers.
    [[ $(readlink "/proc/$pid/exe") == */efir ]] || { sleep 0.05; continue; }
    caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status")
    (((16#$caught & (1 << 14)) != 0)) && return 0
    sleep 0.05
  done
  fail "efir did not finish starting"
}

png_size() {
  # Width and height stand at bytes 16 to 23 of the header, big-endian.
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'
}

check_install() {
  local build=$1 prefix=$2
  [[ -d "$prefix" ]] && chmod -R u+w "$prefix" && rm -rf "$prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  [[ -x "$prefix/bin/efir" ]] || fail "no executable bin/efir"
  for file in share/applications/efir.desktop share/metainfo/efir.metainfo.xml \
    share/icons/hicolor/scalable/apps/efir.svg; do
    [[ -s "$prefix/$file" ]] || fail "no $file"
  done
  for size in 16 22 24 32 48 64 128 256; do
    local png="$prefix/share/icons/hicolor/${size}x${size}/apps/efir.png"
    [[ -s "$png" ]] || fail "no ${size}x${size} icon"
    [[ $(png_size "$png") == "${size}x${size}" ]] || fail "$png is $(png_size "$png")"
  done
}

# Runs the installed program on Qt's offscreen platform until it is ready, then closes it.
run_and_close() {
  local prefix=$1
  QT_QPA_PLATFORM=offscreen "$prefix/bin/efir" &
  local pid=$!
  wait_until_watching "$pid"
  kill -TERM "$pid"
  wait "$pid" || fail "efir ended with $?"
}

check_run() {
  prefix=$1 home=$(mktemp -d)
  trap 'rm -rf "$home"; chmod u+w "$prefix/bin"' EXIT
  # As /usr/bin is to a user; the bits count even for root.
  chmod a-w "$prefix/bin"

  HOME="$home" XDG_CONFIG_HOME="$home/xdg" run_and_close "$prefix"
  local list="$home/xdg/efir/config.ini"
  [[ -f "$list" ]] || fail "no list in \$XDG_CONFIG_HOME/efir"
  [[ $(stat -c %a "$home/xdg/efir") == 700 ]] || fail "\$XDG_CONFIG_HOME/efir is not private"
  grep -qx 'Count=2' "$list" || fail "the list holds no count of 2"

  (
    unset XDG_CONFIG_HOME
    HOME="$home" run_and_close "$prefix"
  )
  [[ -f "$home/.config/efir/config.ini" ]] || fail "no list in ~/.config/efir"
  [[ ! -e "$prefix/bin/config.ini" ]] || fail "a list beside the installed executable"
}

check_window() {
  local prefix=$1
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  HOME="$home" QT_QPA_PLATFORM=xcb "$prefix/bin/efir" &
  efir=$!
  # Killed, not closed: it is here only to be looked at, and saves nothing.
  trap 'kill -KILL "$efir" 2>/dev/null; rm -rf "$home"' EXIT
  # Other tests' windows come and go on the same display: a search that meets one going ends
  # with an X error, and is made again.
  local window="" deadline=$((SECONDS + 30))
  until window=$(xdotool search --onlyvisible --pid "$efir" 2>/dev/null | head -n 1) &&
    [[ -n "$window" ]]; do
    ((SECONDS < deadline)) || fail "no window"
    sleep 0.1
  done
  local properties
  # Long enough for the largest icon, which xprop would otherwise cut off.
  properties=$(xprop -len 1000000 -id "$window" WM_CLASS _NET_WM_ICON)
  grep -q 'WM_CLASS(STRING) = "efir", "efir"' <<<"$properties" || fail "window class: $properties"
  for size in 16 256; do
    grep -q "Icon ($size x $size)" <<<"$properties" || fail "the window has no ${size}px icon"
  done
}

case $1 in
  install) check_install "$2" "$3" ;;
  run) check_run "$2" ;;
  window) check_window "$2" ;;
  *) fail "unknown check $1" ;;
esac
