#!/usr/bin/env bash
# Runs one test in a private copy of the session's Wine prefix, for tests that
# change what the whole prefix sees (drives, system files). A preparation
# script shapes the copy first and is called again to undo what it did:
#   <prepare> setup <prefix>    exit 77 = this machine cannot do it (skipped)
#   <prepare> cleanup <prefix>
# Usage: scripts/private_prefix.sh <prepare-script> <command> [args...]
set -uo pipefail
prepare=$1; shift
base=${WINEPREFIX:?run inside scripts/wine_session.sh}

private=$(mktemp -d "${TMPDIR:-/tmp}/mirvo-prefix.XXXXXX")
cp -a "$base/." "$private/"
export WINEPREFIX="$private"

finish() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  bash "$prepare" cleanup "$private" || true
  rm -rf "$private"
}
trap finish EXIT

bash "$prepare" setup "$private"
rc=$?
if [ $rc -eq 77 ]; then exit 77; fi
if [ $rc -ne 0 ]; then echo "prefix preparation failed ($rc)" >&2; exit $rc; fi

wineserver -p
"$@"
exit $?
