#!/usr/bin/env bash
# What the packer refuses, and what it writes for inputs it accepts.
#   listing_checks.sh <mirvo-pack>
set -u
pack=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# refuse <case name> <expected words in the message> <listing lines...>
refuse() {
  local name=$1 words=$2; shift 2
  local dir="$work/case$RANDOM$RANDOM"
  mkdir -p "$dir"
  printf '%s\n' "$@" > "$dir/listing.txt"
  (cd "$dir" && for f in "$@"; do
     case "$f" in missing/*|"") ;; *) mkdir -p "$(dirname "$f")" 2>/dev/null; [ -e "$f" ] || echo x > "$f" 2>/dev/null ;; esac
   done)
  local out
  out=$("$pack" "$dir/listing.txt" "$dir/out" 2>&1)
  local rc=$?
  if [ $rc -eq 0 ]; then fail "$name: accepted"; return; fi
  if ! grep -q -- "$words" <<<"$out"; then fail "$name: message '$out' lacks '$words'"; fi
  if [ -e "$dir/out/distributive_manifest.cpp" ]; then fail "$name: wrote a manifest"; fi
}

refuse "name of 16 characters" "longer than 15" "disk1/abcdefghijklmnop"
refuse "folder name of 16 characters" "longer than 15" "abcdefghijklmnop/file"
refuse "non-ASCII name" "plain printable ASCII" "disk1/caf$(printf '\xc3\xa9').txt"
refuse "separator inside the file name" "path separator" "disk1/sub/file.txt"
refuse "backslash inside the file name" "path separator" 'disk1/sub\file.txt'
refuse "file outside any folder" "expected folder/file" "setup.exe"
refuse "duplicate name in a folder (letter case ignored)" "duplicate name" "disk1/a.txt" "disk1/A.TXT"
refuse "folders differing only in case" "only in letter case" "disk1/a.txt" "DISK1/b.txt"
refuse "missing file" "missing or unreadable" "missing/none.txt"
refuse "character Windows refuses" "refuses in file names" "disk1/a?b"

# An empty listing.
mkdir -p "$work/empty" && : > "$work/empty/listing.txt"
if "$pack" "$work/empty/listing.txt" "$work/empty/out" >/dev/null 2>&1; then fail "empty listing accepted"; fi

# Total beyond 32 bits (sparse files: nothing is read before the refusal).
mkdir -p "$work/big/d"
truncate -s 3G "$work/big/d/a.bin"; truncate -s 2G "$work/big/d/b.bin"
printf 'd/a.bin\nd/b.bin\n' > "$work/big/listing.txt"
out=$("$pack" "$work/big/listing.txt" "$work/big/out" 2>&1) && fail "5 GiB total accepted"
grep -q "does not fit 32 bits" <<<"$out" || fail "5 GiB total: message '$out'"

# More files than resource ids 1024..65535 (64512) allow.
mkdir -p "$work/many/d"
(cd "$work/many/d" && seq 1 64513 | xargs touch)
seq 1 64513 | sed 's|^|d/|' > "$work/many/listing.txt"
out=$("$pack" "$work/many/listing.txt" "$work/many/out" 2>&1) && fail "64513 files accepted"
grep -q "more files than resource ids" <<<"$out" || fail "64513 files: message '$out'"
grep -q ":64513:" <<<"$out" || fail "64513 files: refusal not at line 64513: '$out'"

# Accepted: two folders, an empty file, stored reversed, ids rising from 1024.
mkdir -p "$work/ok/d1" "$work/ok/d2"
printf 'abc' > "$work/ok/d1/first.txt"
: > "$work/ok/d1/empty.dat"
printf 'xyz1' > "$work/ok/d2/last.bin"
printf 'd1/first.txt\nd1/empty.dat\nd2/last.bin\n' > "$work/ok/listing.txt"
if ! "$pack" "$work/ok/listing.txt" "$work/ok/out" >/dev/null; then
  fail "valid listing refused"
else
  m="$work/ok/out/distributive_manifest.cpp"
  grep -q '{"last.bin", 4u, 0x[0-9A-F]*u, 1024, nullptr}' "$m" || fail "d2/last.bin is not id 1024"
  grep -q '{"empty.dat", 0u, 0x00000000u, 1025, nullptr}' "$m" || fail "empty file is not id 1025 with size 0"
  grep -q '{"first.txt", 3u, 0x000DCC61u, 1026, nullptr}' "$m" || fail "first.txt: size/checksum/id"
  # Top level stored reversed: d2 before d1.
  top=$(sed -n '/kDistributiveTop\[\]/,/};/p' "$m" | grep -o '"d[12]"' | tr -d '\n')
  [ "$top" = '"d2""d1"' ] || fail "top level not stored reversed: $top"
  grep -q 'kDistributiveFileCount = 3u' "$work/ok/out/distributive_totals.h" || fail "file total"
  grep -q 'kDistributiveByteCount = 7u' "$work/ok/out/distributive_totals.h" || fail "byte total"
  padded=$(grep '^1025 2305 ' "$work/ok/out/distributive_payload.rc" | sed 's/^1025 2305 "\(.*\)"$/\1/')
  [ -f "$padded" ] && [ "$(stat -c %s "$padded")" = 1 ] || fail "empty file's resource is not padded to one byte"
  grep -q '^LANGUAGE 9, 1' "$work/ok/out/distributive_payload.rc" || fail "payload not US English"
fi

[ $failures -eq 0 ] && echo "packer listing checks passed"
exit $((failures > 0))
