#!/usr/bin/env bash
# Makes a Microsoft cabinet with gcab from built files, byte for byte the same
# on every build: the files are staged under their names in the cabinet and
# given one fixed time (gcab stores each file's time).
#   make_cabinet.sh <cabinet> <staging-folder> <name-in-cabinet>=<file> ...
set -euo pipefail
cabinet=$1; staging=$2; shift 2
fixed_time=@946684800   # 2000-01-01 00:00:00 UTC

rm -rf "$staging"
mkdir -p "$staging"
names=()
for pair in "$@"; do
  name=${pair%%=*}
  file=${pair#*=}
  [ -f "$file" ] || { echo "make_cabinet: no file $file for $name" >&2; exit 1; }
  mkdir -p "$staging/$(dirname "$name")"
  cp "$file" "$staging/$name"
  chmod 0644 "$staging/$name"
  touch -d "$fixed_time" "$staging/$name"
  names+=("$name")
done
rm -f "$cabinet"
(cd "$staging" && TZ=UTC LC_ALL=C gcab -c -z "$(realpath -m "$cabinet")" "${names[@]}")
