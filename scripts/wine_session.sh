#!/usr/bin/env bash
# Runs a command inside a Wine session of its own: an Xvfb display on a free
# number, the build folder's Wine prefix (created on first use), a persistent
# wineserver and a keeper process. Everything started here is stopped again.
#   scripts/wine_session.sh <build-dir> <command> [args...]
set -uo pipefail

build_dir=$(cd "$1" && pwd); shift
here=$(cd "$(dirname "$0")" && pwd)

export WINEPREFIX="$build_dir/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEARCH=win32

xvfb_pid=""
keeper_pid=""
cleanup() {
  [ -n "$keeper_pid" ] && kill "$keeper_pid" 2>/dev/null
  wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# A display number nobody uses.
display=""
for n in $(seq 90 250); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -z "$display" ] && { echo "no free X display" >&2; exit 1; }
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

"$here/prepare_prefix.sh" "$WINEPREFIX" "$build_dir/wine_9x_programs.txt" || exit 1

wineserver -p
if [ -f "$build_dir/tests/support/wine_keeper.exe" ]; then
  ready="$WINEPREFIX/drive_c/keeper.ready"
  rm -f "$ready"
  wine "$build_dir/tests/support/wine_keeper.exe" 'C:\keeper.ready' >/dev/null 2>&1 &
  keeper_pid=$!
  # Wait until the keeper's window (and with it Wine's desktop) exists.
  for _ in $(seq 300); do [ -e "$ready" ] && break; sleep 0.1; done
fi

"$@"
rc=$?
exit $rc
