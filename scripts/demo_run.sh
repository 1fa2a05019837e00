#!/usr/bin/env bash
# The demo's whole setup run, inside scripts/wine_session.sh (its display and
# prefix): the driver runs MirvoDst.exe unattended and pauses at each stage
# with that stage's window active, this script takes the screenshots, then
# prints the report.
#   scripts/demo_run.sh <build-dir>
set -uo pipefail
build=$(cd "$1" && pwd)
demo=$build/demo
signals=$demo/signals
rm -rf "$signals" "$demo"/*.png "$demo/standins.log"
mkdir -p "$signals"

win() { winepath -w "$1" 2>/dev/null; }
export MIRVO_ENGINE_DEFAULTS=1
export MIRVO_FINISH_OPTIONS=3
export MIRVO_STANDIN_LOG=$(win "$demo/standins.log")
export MIRVO_ENGINE_HOLD=$(win "$signals/finish.release")

wine "$build/tests/system/demo_driver/demo_driver.exe" "$(win "$build/dist/MirvoDst.exe")" \
  "$(win "$signals")" > "$demo/driver.txt" 2>&1 &
driver=$!

shot=0
for stage in welcome progress engine finish started; do
  shot=$((shot + 1))
  for _ in $(seq 1200); do
    [ -e "$signals/$stage.ready" ] || [ -e "$signals/$stage.missed" ] && break
    kill -0 $driver 2>/dev/null || break
    sleep 0.05
  done
  if [ -e "$signals/$stage.ready" ]; then
    import -window root -display "$DISPLAY" "$demo/$shot-$stage.png"
    touch "$signals/$stage.go"
  fi
done
wait $driver
status=$?

log=$demo/standins.log
echo
echo "== Setup run (Wine, display $DISPLAY) =="
cat "$demo/driver.txt"
echo "exports called:"
grep -a '^engine: _' "$log" | sed 's/^engine: /  /'
grep -a -E '^engine: (installation folder|installed|support files|expanded)' "$log" | sed 's/^engine: /  engine: /'
echo "started by the last export:"
grep -a -P '\tstart\t' "$log" | cut -f1,4 | sed 's/^/  /; s/\t/: /'
if [ -f "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ]; then
  echo "caption buttons: drawn with Marlett (fonts-wine)"
else
  echo "caption buttons: no Marlett in the prefix, letters stand in (install fonts-wine)"
fi
echo "screenshots:"
for f in "$demo"/*.png; do
  [ -e "$f" ] && echo "  ${f#$build/} ($(identify -format '%wx%h' "$f"))"
done
exit $status
