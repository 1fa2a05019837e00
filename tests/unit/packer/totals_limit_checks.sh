#!/usr/bin/env bash
# The launcher's sources refuse to compile against generated totals above
# what the launcher can carry (or with a zero total, which MulDiv cannot
# divide by), and compile at the limits themselves.
#   totals_limit_checks.sh <cross c++ compiler> <source root> <product definitions>
# The definitions are the shipped binaries' own, as one word "-DA -DB=1 ...":
# the sources compile here as they do in the product.
set -u
cxx=$1
src=$2
read -r -a product_definitions <<<"$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# compiles <case name> <files> <bytes> <source file>: 0 when it compiles
compiles() {
  local dir="$work/$1"
  mkdir -p "$dir"
  printf '#pragma once\n#include <stdint.h>\nconstexpr uint32_t kDistributiveFileCount = %su;\nconstexpr uint32_t kDistributiveByteCount = %su;\n' \
    "$2" "$3" > "$dir/distributive_totals.h"
  "$cxx" -std=c++17 -fsyntax-only "${product_definitions[@]}" \
    -I"$src" -I"$dir" "$src/$4" > "$dir/out.txt" 2>&1
}

# case name | files | bytes | compiles? | words of the refusal
while IFS='|' read -r name files bytes expected words; do
  [ -z "$name" ] && continue
  for source in launcher/interactive/progress_callback.cpp launcher/temp_root/drive_choice.cpp; do
    if compiles "$name-${source##*/}" "$files" "$bytes" "$source"; then got=yes; else got=no; fi
    if [ "$got" != "$expected" ]; then
      fail "$name ($source): compiles=$got, expected $expected"
      sed 's/^/    /' "$work/$name-${source##*/}/out.txt" | head -5
    elif [ "$expected" = no ] && ! grep -q -- "$words" "$work/$name-${source##*/}/out.txt"; then
      fail "$name ($source): the refusal lacks '$words'"
    fi
  done
done <<'CASES'
the shipped totals|18|4495115|yes|
exactly 32768 files and 1 GiB|32768|1073741824|yes|
one byte past 1 GiB|18|1073741825|no|more bytes than the launcher can carry
one file past 32768|32769|4495115|no|more files than the launcher can carry
4 GiB - 1 bytes, where the need wraps|18|4294967295|no|more bytes than the launcher can carry
CASES

# A zero total only matters to the progress division.
for c in "no bytes|18|0" "no files|0|4495115"; do
  IFS='|' read -r name files bytes <<<"$c"
  if compiles "$name" "$files" "$bytes" launcher/interactive/progress_callback.cpp; then
    fail "$name: progress_callback.cpp compiles"
  elif ! grep -q "has no progress to show" "$work/$name/out.txt"; then
    fail "$name: the refusal does not say why"
  fi
done

[ $failures -eq 0 ] && echo "totals limit checks passed"
exit $((failures > 0))
