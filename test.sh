#!/usr/bin/env bash
# Builds everything and runs all tests under Wine (own Xvfb, own prefix).
# Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_deps.sh
cmake --preset release >/dev/null
cmake --build build

# Two clean builds from the same inputs must give the same deliverables.
scripts/check_reproducible.sh

# A test program is retried once if it fails: under parallel load Wine 8 has
# been seen, rarely, to hang a process at exit; a real fault fails twice.
jobs=$(( $(nproc) < 4 ? 4 : $(nproc) ))
scripts/wine_session.sh build \
  ctest --test-dir build --output-on-failure -j "$jobs" --repeat until-pass:2 "$@"
