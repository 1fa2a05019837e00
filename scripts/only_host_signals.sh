#!/usr/bin/env bash
# Succeeds, and prints them, when a CTest log names failed tests and every
# one of them was ended by a host signal (SEGFAULT, ILLEGAL, Child aborted),
# not by a failed case, a time-out or an exit code of its own.
#   scripts/only_host_signals.sh <ctest log>
set -euo pipefail
failed=$(sed -n '/^The following tests FAILED:/,$p' "$1" | grep -E '^\s+[0-9]+ - ' || true)
[ -n "$failed" ] || exit 1
grep -Evq '\((SEGFAULT|ILLEGAL|Child aborted)\)\s*$' <<<"$failed" && exit 1
echo "$failed"
