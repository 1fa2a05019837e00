#!/usr/bin/env bash
# Signs a PE file in place with an Authenticode signature (osslsigncode,
# SHA-256). The build runs it after putting a deliverable into dist/.
#   scripts/sign_file.sh --pkcs12 <file> [--password-file <file> | --password-env <NAME>]
#                        [--timestamp <url>] [--time <unix seconds>] <pe file>
# The password is read from the file, or piped from the named environment
# variable, so it appears on no command line. A time-stamp server is asked
# only when one is named. Without --time the signature carries the time of
# signing, so two signings of the same file differ in that attribute.
set -euo pipefail

usage() { echo "usage: $0 --pkcs12 <file> [--password-file <file> | --password-env <NAME>] [--timestamp <url>] [--time <unix seconds>] <pe file>" >&2; exit 2; }

pkcs12="" password_file="" password_env="" timestamp="" time="" file=""
while [ $# -gt 0 ]; do
  case "$1" in
    --pkcs12) pkcs12=${2:?}; shift 2 ;;
    --password-file) password_file=${2:?}; shift 2 ;;
    --password-env) password_env=${2:?}; shift 2 ;;
    --timestamp) timestamp=${2:?}; shift 2 ;;
    --time) time=${2:?}; shift 2 ;;
    -*) usage ;;
    *) [ -z "$file" ] || usage; file=$1; shift ;;
  esac
done
[ -n "$pkcs12" ] && [ -n "$file" ] || usage

# The signed file is written beside the input and then moved over it, so an
# interrupted signing leaves the unsigned file, never half a signature.
# (osslsigncode writes only a file that does not exist yet.)
work=$(mktemp -d "$(dirname "$file")/.signing.XXXXXX")
signed=$work/$(basename "$file")
# A signing that fails (a wrong password, an unreadable certificate, a time
# stamp server that does not answer) leaves nothing to ship: the unsigned
# file is removed, and the build fails.
finish() {
  local status=$?
  rm -rf "$work"
  if [ $status -ne 0 ] && [ -e "$file" ] && [ ! -e "$signed.done" ]; then
    rm -f "$file"
    echo "sign_file.sh: signing failed; $file was removed so that no unsigned file can be shipped" >&2
  fi
  exit $status
}
trap finish EXIT

args=(sign -pkcs12 "$pkcs12" -h sha256 -n "Velandrisca 1.4" -in "$file" -out "$signed")
[ -n "$timestamp" ] && args+=(-ts "$timestamp")
[ -n "$time" ] && args+=(-time "$time")

if [ -n "$password_file" ]; then
  osslsigncode "${args[@]}" -readpass "$password_file" >/dev/null
elif [ -n "$password_env" ]; then
  if [ -z "${!password_env+set}" ]; then
    echo "sign_file.sh: the environment variable $password_env (the certificate's password) is not set" >&2
    exit 1
  fi
  # osslsigncode 2.5 (Debian 12) reads -readpass from a path; /dev/stdin is a
  # pipe here, so the password touches no file.
  printf '%s' "${!password_env}" | osslsigncode "${args[@]}" -readpass /dev/stdin >/dev/null
else
  osslsigncode "${args[@]}" >/dev/null
fi
chmod --reference="$file" "$signed"
mv -f "$signed" "$file"
: > "$signed.done"
