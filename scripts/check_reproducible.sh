#!/usr/bin/env bash
# Builds the deliverables twice in fresh folders and compares them byte for
# byte (the PE headers carry no timestamp, the packer's output is ordered).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/mirvo-repro.XXXXXX")
trap 'rm -rf "$work"' EXIT

for side in a b; do
  cmake -S "$root" -B "$work/$side" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DMIRVO_BUILD_TESTS=OFF >/dev/null
  cmake --build "$work/$side" --target MirvoDst VlInst >/dev/null
done
status=0
for f in MirvoDst.exe VlInst.dll; do
  a=$(sha256sum "$work/a/dist/$f" | cut -d' ' -f1)
  b=$(sha256sum "$work/b/dist/$f" | cut -d' ' -f1)
  if [ "$a" = "$b" ]; then
    echo "reproducible: $f $a"
  else
    echo "NOT reproducible: $f ($a vs $b)" >&2
    status=1
  fi
done
exit $status
