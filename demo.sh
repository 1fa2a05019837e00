#!/usr/bin/env bash
# Builds the setup package and runs a whole setup of it under Wine:
#   ./demo.sh                 unattended, on an Xvfb display of its own; the
#                             screenshots of each stage go to build/demo/
#   ./demo.sh --interactive   on your $DISPLAY; you answer the dialogs
set -euo pipefail
cd "$(dirname "$0")"

interactive=0
[ "${1:-}" = "--interactive" ] && interactive=1
if [ $interactive -eq 1 ] && [ -z "${DISPLAY:-}" ]; then
  echo "--interactive needs a DISPLAY" >&2
  exit 2
fi

scripts/install_deps.sh
cmake --preset release >/dev/null
cmake --build build

echo
echo "== build/dist =="
for f in build/dist/*; do
  printf '  %-14s %9d bytes\n' "$(basename "$f")" "$(stat -c %s "$f")"
done
echo "  embedded distribution: $(head -1 build/generated/distributive_summary.txt)"

# A fresh prefix of the demo's own, so the setup meets a machine without an
# earlier installation.
mkdir -p build/demo
rm -rf build/demo/wineprefix
SECONDS=0
if [ $interactive -eq 1 ]; then
  export WINEPREFIX=$PWD/build/demo/wineprefix WINEDEBUG=-all WINEARCH=win32
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  scripts/prepare_prefix.sh "$WINEPREFIX"
  rm -f build/demo/standins.log
  export MIRVO_STANDIN_LOG=$(winepath -w build/demo/standins.log)
  wine build/dist/MirvoDst.exe || true
  echo
  echo "== Setup run =="
  grep -a -E '^(setup|engine): ' build/demo/standins.log 2>/dev/null | sed 's/^/  /' || true
  status=0
else
  set +e
  scripts/wine_session.sh build/demo scripts/demo_run.sh "$PWD/build"
  status=$?
  set -e
fi
echo "demo took ${SECONDS} s (the Wine prefix made afresh included)"
exit $status
