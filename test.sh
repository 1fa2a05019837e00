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

# Every test program runs once, as many at a time as there are cores. The one
# failure retried is a time-out: under parallel load Wine 8 has been seen,
# rarely, to hang a process at exit. A program that needed it is named.
jobs=$(nproc)
log=build/ctest-output.txt
run_suite() {
  scripts/wine_session.sh build \
    ctest --test-dir build --output-on-failure -j "$jobs" --repeat after-timeout:2 "$@" \
    2>&1 | tee "$log"
  return "${PIPESTATUS[0]}"
}
set +e
run_suite "$@"
status=$?
# Wine 8's server has been seen to crash (SIGSEGV) when many programs start
# at once; every program connected then is cut off, and some of them exit 0
# without having run. wine_session_intact fails such a run. Its results say
# nothing about the product, so the whole suite runs once more in a new
# session, and that run decides. A real failure fails again.
if [ "$status" -ne 0 ] && grep -Eq "wine_session_intact \.*\*\*\*Failed" "$log"; then
  cp "$log" build/ctest-output-server-crash.txt
  echo "The Wine server went down during the run (build/ctest-output-server-crash.txt);"
  echo "running every test program again in a new session."
  run_suite "$@"
  status=$?
fi
# A program that a host signal ended (CTest: SEGFAULT, ILLEGAL, Child aborted)
# was ended by Wine itself: a Windows program's own fault ends it with the
# fault's code, which CTest reports as Failed. Under load Wine 8 has been seen,
# rarely, to crash that way on a program's way out after every case passed.
# When those are the only failures, they run once more in a new session, and
# that run decides for them; one that fails again fails the suite.
if [ "$status" -ne 0 ] && signalled=$(scripts/only_host_signals.sh "$log"); then
  cp "$log" build/ctest-output-host-signal.txt
  echo "Ended by a host signal, so running them once more in a new session:"
  sed 's/^\s*/  /' <<<"$signalled"
  scripts/wine_session.sh build ctest --test-dir build --output-on-failure --rerun-failed \
    2>&1 | tee build/ctest-output-rerun.txt
  status=${PIPESTATUS[0]}
fi
set -e
if grep -q "\*\*\*Timeout" "$log"; then
  echo "Retried after a time-out (Wine hanging a process at exit):"
  grep "\*\*\*Timeout" "$log" | sed 's/^/  /'
fi
# A program skipped (exit 77) checked nothing: the small and full drives are
# tmpfs mounts, which need root. Say so, so that a green run without root is
# not taken for a whole one.
if grep -q "\*\*\*Skipped" "$log"; then
  echo "Skipped, so their cases were not checked (tmpfs drives need root to mount):"
  grep "\*\*\*Skipped" "$log" | sed 's/^/  /'
fi
exit "$status"
