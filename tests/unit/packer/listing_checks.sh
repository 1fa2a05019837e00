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
     case "$f" in missing/*|""|/*) ;; *) mkdir -p "$(dirname "$f")" 2>/dev/null; [ -e "$f" ] || echo x > "$f" 2>/dev/null ;; esac
   done)
  refused "$name" "$words" "$dir"
}

# refused <case name> <expected words> <listing folder> [<exit code>]: packing
# the folder's listing.txt fails (with that exit code, when one is given),
# says the words and writes no manifest.
refused() {
  local name=$1 words=$2 dir=$3 code=${4:-} out rc
  out=$("$pack" "$dir/listing.txt" "$dir/out" 2>&1); rc=$?
  if [ -n "$code" ]; then
    [ $rc -eq "$code" ] || fail "$name: exit code $rc, expected $code"
  elif [ $rc -eq 0 ]; then
    fail "$name: accepted"; return
  fi
  grep -q -- "$words" <<<"$out" || fail "$name: message '$out' lacks '$words'"
  [ -e "$dir/out/distributive_manifest.cpp" ] && fail "$name: wrote a manifest"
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
# Listings that could not run, and the mistakes a packager makes most.
refuse "no disk1/setup.exe" "no disk1/setup.exe, the program the launcher starts" "disk1/setup.ini" "disk2/data.cab"
refuse "setup.exe in another folder" "no disk1/setup.exe" "disk2/setup.exe"
for device in CON con.txt Nul PRN.dat aux COM1 com9.log LPT1 lpt9; do
  refuse "device name $device as a file" "Windows device name" "disk1/setup.exe" "disk1/$device"
done
refuse "device name as a folder" "folder name is a Windows device name" "disk1/setup.exe" "NUL/readme.txt"
refuse "a backslash between folder and file" "use / between folder and file" 'disk1\\setup.exe'
refuse "a tab inside a name" "control character (0x09, a tab)" "disk1/setup.exe" "disk1/a$(printf '\t')b"
refuse "an absolute path" "absolute path: every line is folder/file, relative to the listing" "/disk1/setup.exe"
refuse "a drive letter" "absolute path" "C:/disk1/setup.exe"
refuse "a UTF-8 byte order mark" "UTF-8 byte order mark (EF BB BF)" "$(printf '\xef\xbb\xbf')disk1/setup.exe"

# An empty listing.
mkdir -p "$work/empty" && : > "$work/empty/listing.txt"
if "$pack" "$work/empty/listing.txt" "$work/empty/out" >/dev/null 2>&1; then fail "empty listing accepted"; fi

# The limits (1 GiB, 32,768 files) at their boundaries. Sizes come from sparse
# files: the refusals happen before any byte is read, and an accepted
# listing of 1 GiB is checked with --check, which reads no bytes and writes
# nothing, so no gigabyte is ever read or written.
#   limit_case <case name> <listing folder> accept|refuse <words>
limit_case() {
  local name=$1 dir=$2 expected=$3 words=$4 out rc
  out=$("$pack" --check "$dir/listing.txt" 2>&1); rc=$?
  if [ "$expected" = accept ]; then
    [ $rc -eq 0 ] || fail "$name: --check refused ($rc): $out"
    grep -q -- "$words" <<<"$out" || fail "$name: --check said '$out', not '$words'"
    [ -e "$dir/out" ] && fail "$name: --check wrote something"
    return
  fi
  [ $rc -eq 1 ] || fail "$name: --check exit code $rc, expected 1"
  grep -q -- "$words" <<<"$out" || fail "$name: --check message '$out' lacks '$words'"
  refused "$name" "$words" "$dir" 1
}

# sparse_listing <folder> <size of each file...>: d/f1, d/f2, ... in a listing
sparse_listing() {
  local dir=$1 i=0; shift
  mkdir -p "$dir/disk1"
  : > "$dir/listing.txt"
  for size in "$@"; do
    i=$((i + 1))
    local name=f$i
    [ $i -eq 1 ] && name=setup.exe  # the program the launcher starts
    truncate -s "$size" "$dir/disk1/$name"
    echo "disk1/$name" >> "$dir/listing.txt"
  done
}

sparse_listing "$work/gib" 536870912 536870912
limit_case "exactly 1 GiB in two files" "$work/gib" accept "2 files, 1073741824 bytes"
sparse_listing "$work/gib1" 536870912 536870913
limit_case "1 GiB and one byte" "$work/gib1" refuse "total size passes 1073741824 bytes (1 GiB)"
sparse_listing "$work/gib1one" 1073741825
limit_case "one file of 1 GiB and one byte" "$work/gib1one" refuse "the most the launcher can carry"
# Beyond 32 bits too (where the old 32-bit total wrapped): still the limit.
sparse_listing "$work/big" 3G 2G
limit_case "5 GiB in two files" "$work/big" refuse "total size passes 1073741824 bytes"
grep -q ":1: total size passes" <<<"$("$pack" --check "$work/big/listing.txt" 2>&1)" ||
  fail "5 GiB: not refused at the first line that passes the limit"

# Files: 32,768 are packed (one of them holds a byte: an all-empty
# distribution is refused below); the 32,769th is refused at its line.
mkdir -p "$work/many/disk1"
(cd "$work/many/disk1" && seq 2 32769 | xargs touch && printf 'x' > setup.exe)
{ echo disk1/setup.exe; seq 2 32768 | sed 's|^|disk1/|'; } > "$work/many/listing.txt"
if ! out=$("$pack" "$work/many/listing.txt" "$work/many/out" 2>&1); then
  fail "32768 files refused: $out"
else
  grep -q "32768 files, 1 bytes" <<<"$out" || fail "32768 files: '$out'"
  grep -q 'kDistributiveFileCount = 32768u' "$work/many/out/distributive_totals.h" ||
    fail "32768 files: file total"
  grep -q '^33791 2305 ' "$work/many/out/distributive_payload.rc" ||
    fail "32768 files: the last resource id is not 33791"
fi
{ echo disk1/setup.exe; seq 2 32769 | sed 's|^|disk1/|'; } > "$work/many/listing.txt"
rm -rf "$work/many/out"
limit_case "32769 files" "$work/many" refuse "more than 32768 files, the most the launcher can carry"
grep -q ":32769:" <<<"$("$pack" --check "$work/many/listing.txt" 2>&1)" ||
  fail "32769 files: refusal not at line 32769"

# Files that are all empty: the progress bar would divide by a zero total.
mkdir -p "$work/hollow/disk1" && : > "$work/hollow/disk1/setup.exe" && : > "$work/hollow/disk1/b"
printf 'disk1/setup.exe\ndisk1/b\n' > "$work/hollow/listing.txt"
limit_case "only empty files" "$work/hollow" refuse "files are all empty"
# The smallest hollow listing: its one file, the program the launcher starts, is empty.
mkdir -p "$work/hollow1/disk1" && : > "$work/hollow1/disk1/setup.exe"
printf 'disk1/setup.exe\n' > "$work/hollow1/listing.txt"
limit_case "only an empty disk1/setup.exe" "$work/hollow1" refuse "files are all empty"

# Wrong arguments are neither an acceptance nor a refusal.
"$pack" --check >/dev/null 2>&1; rc=$?
[ $rc -eq 2 ] || fail "--check without a listing: exit code $rc, expected 2"

# Accepted: two folders, an empty file, stored reversed, ids rising from 1024.
mkdir -p "$work/ok/disk1" "$work/ok/d2"
printf 'abc' > "$work/ok/disk1/setup.exe"
: > "$work/ok/disk1/empty.dat"
printf 'xyz1' > "$work/ok/d2/last.bin"
printf 'disk1/setup.exe\ndisk1/empty.dat\nd2/last.bin\n' > "$work/ok/listing.txt"
if ! "$pack" "$work/ok/listing.txt" "$work/ok/out" >/dev/null; then
  fail "valid listing refused"
else
  m="$work/ok/out/distributive_manifest.cpp"
  grep -q '{"last.bin", 4u, 0x[0-9A-F]*u, 1024, nullptr}' "$m" || fail "d2/last.bin is not id 1024"
  grep -q '{"empty.dat", 0u, 0x00000000u, 1025, nullptr}' "$m" || fail "empty file is not id 1025 with size 0"
  grep -q '{"setup.exe", 3u, 0x000DCC61u, 1026, nullptr}' "$m" || fail "setup.exe: size/checksum/id"
  # Top level stored reversed: d2 before disk1.
  top=$(sed -n '/kDistributiveTop\[\]/,/};/p' "$m" | grep -o '"d[a-z0-9]*"' | tr -d '\n')
  [ "$top" = '"d2""disk1"' ] || fail "top level not stored reversed: $top"
  grep -q 'kDistributiveFileCount = 3u' "$work/ok/out/distributive_totals.h" || fail "file total"
  grep -q 'kDistributiveByteCount = 7u' "$work/ok/out/distributive_totals.h" || fail "byte total"
  padded=$(grep '^1025 2305 ' "$work/ok/out/distributive_payload.rc" | sed 's/^1025 2305 "\(.*\)"$/\1/')
  [ -f "$padded" ] && [ "$(stat -c %s "$padded")" = 1 ] || fail "empty file's resource is not padded to one byte"
  grep -q '^LANGUAGE 9, 1' "$work/ok/out/distributive_payload.rc" || fail "payload not US English"
fi

[ $failures -eq 0 ] && echo "packer listing checks passed"
exit $((failures > 0))
