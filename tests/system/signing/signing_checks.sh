#!/usr/bin/env bash
# Signing as a packager configures it, on a build of its own (deliverables
# only): a throw-away certificate, the password from an environment variable
# and then from a file, verification, tampering, repeat signings, turning
# signing off again. Leaves the signed deliverables, the distribution they
# carry and the certificate in <out> for the Wine run of the signed launcher.
#   signing_checks.sh <source dir> <out>
set -u
src=$1
out=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/mirvo-signing.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ms() { echo $(( $(date +%s%N) / 1000000 )); }

build=$work/build
dist=$build/dist
configure() {
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-i686-mingw.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DMIRVO_BUILD_TESTS=OFF "$@" > "$work/configure.log" 2>&1
}
# Verbose, so that the log holds every command the build ran.
deliver() { cmake --build "$build" --target MirvoDst VlInst -v > "$work/build.log" 2>&1; }
verifies() { osslsigncode verify -CAfile "$work/cert.pem" -in "$1" > "$work/verify.log" 2>&1; }

# A throw-away certificate; the PKCS#12 file is protected by a password that
# must not end up in the build folder.
export MIRVO_TEST_SIGN_PASSWORD="pw-$RANDOM$RANDOM-$$"
printf '%s' "$MIRVO_TEST_SIGN_PASSWORD" > "$work/password.txt"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Velandrisca test signing" \
  -keyout "$work/key.pem" -out "$work/cert.pem" > /dev/null 2>&1 || { echo "FAIL: openssl req"; exit 1; }
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/signer.p12" \
  -passout env:MIRVO_TEST_SIGN_PASSWORD > /dev/null 2>&1 || { echo "FAIL: openssl pkcs12"; exit 1; }

# Options the configuration refuses.
refuse() {
  local name=$1 words=$2; shift 2
  if cmake -S "$src" -B "$work/refused" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-i686-mingw.cmake" \
       -DMIRVO_BUILD_TESTS=OFF "$@" > "$work/refused.log" 2>&1; then
    fail "$name: configured"
  elif ! grep -q -- "$words" "$work/refused.log"; then
    fail "$name: message lacks '$words'"
  fi
  rm -rf "$work/refused"
}
refuse "password from a file and a variable" "not both" -DMIRVO_SIGN_PKCS12="$work/signer.p12" \
  -DMIRVO_SIGN_PASSWORD_FILE="$work/password.txt" -DMIRVO_SIGN_PASSWORD_ENV=MIRVO_TEST_SIGN_PASSWORD
refuse "a password where the variable's name belongs" "not the password" \
  -DMIRVO_SIGN_PKCS12="$work/signer.p12" "-DMIRVO_SIGN_PASSWORD_ENV=$MIRVO_TEST_SIGN_PASSWORD!"
refuse "a missing certificate" "no file at" -DMIRVO_SIGN_PKCS12="$work/none.p12"

# 1. Unsigned build first, for the sizes and for the comparisons below.
configure || { echo "FAIL: configure"; cat "$work/configure.log"; exit 1; }
start=$(ms)
deliver || { echo "FAIL: unsigned build"; tail -20 "$work/build.log"; exit 1; }
echo "unsigned build of the deliverables: $(( $(ms) - start )) ms"
for f in MirvoDst.exe VlInst.dll; do cp "$dist/$f" "$work/unsigned-$f"; done

# 2. Signed, the password from an environment variable.
configure -DMIRVO_SIGN_PKCS12="$work/signer.p12" -DMIRVO_SIGN_PASSWORD_ENV=MIRVO_TEST_SIGN_PASSWORD ||
  { echo "FAIL: configure with signing"; cat "$work/configure.log"; exit 1; }
start=$(ms)
deliver || { echo "FAIL: signed build"; tail -20 "$work/build.log"; exit 1; }
echo "relink and signing of both deliverables: $(( $(ms) - start )) ms"
if grep -r -q -F -a "$MIRVO_TEST_SIGN_PASSWORD" "$build" "$work/build.log"; then
  fail "the password is in the build folder or a build command: $(grep -r -l -F -a "$MIRVO_TEST_SIGN_PASSWORD" "$build" "$work/build.log" | head -3)"
fi
grep -q "sign_file.sh .*--password-env MIRVO_TEST_SIGN_PASSWORD" "$work/build.log" ||
  fail "no signing command in the build log"
for f in MirvoDst.exe VlInst.dll; do
  verifies "$dist/$f" || fail "$f (password from a variable) does not verify: $(tail -3 "$work/verify.log")"
  signed=$(stat -c %s "$dist/$f")
  unsigned=$(stat -c %s "$work/unsigned-$f")
  [ "$signed" -gt "$unsigned" ] || fail "$f is not larger when signed"
  echo "$f: $unsigned bytes unsigned, $signed signed (+$(( signed - unsigned )) bytes)"
  # The linked file is left unsigned; only the copy in dist/ carries the signature.
  cmp -s "$build/$( [ $f = MirvoDst.exe ] && echo launcher || echo extension )/$f" "$work/unsigned-$f" ||
    fail "$f: the linked file changed"
done
cp "$dist/MirvoDst.exe" "$dist/VlInst.dll" "$out/"
cp -r "$build/standin-distribution" "$out/distribution"
cp "$work/cert.pem" "$out/"

# The time one signing takes, with the script the build runs.
cp "$work/unsigned-MirvoDst.exe" "$work/timed.exe"
start=$(ms)
bash "$src/scripts/sign_file.sh" --pkcs12 "$work/signer.p12" --password-env MIRVO_TEST_SIGN_PASSWORD \
  "$work/timed.exe" || fail "sign_file.sh"
echo "signing MirvoDst.exe once: $(( $(ms) - start )) ms"

# A signing that fails leaves nothing to ship: with a wrong password the
# script fails and the file it was to sign is gone.
cp "$work/unsigned-MirvoDst.exe" "$work/wrong.exe"
if MIRVO_WRONG_PASSWORD="not the password" bash "$src/scripts/sign_file.sh" \
     --pkcs12 "$work/signer.p12" --password-env MIRVO_WRONG_PASSWORD "$work/wrong.exe" \
     2>"$work/wrong.log"; then
  fail "signing with a wrong password succeeded"
fi
[ -e "$work/wrong.exe" ] && fail "an unsigned file is left after a failed signing"
grep -q "signing failed" "$work/wrong.log" || fail "a failed signing says nothing: $(cat "$work/wrong.log")"

# 3. A byte changed anywhere the signature covers fails verification.
tamper() {
  local name=$1 file=$2 offset=$3
  cp "$file" "$work/tampered"
  local byte
  byte=$(od -An -tu1 -j "$offset" -N1 "$work/tampered" | tr -d ' ')
  printf "$(printf '\\%03o' $(( byte ^ 0xFF )))" |
    dd of="$work/tampered" bs=1 seek="$offset" conv=notrunc status=none
  if verifies "$work/tampered"; then fail "$name: verifies after the change"; fi
}
exe_size=$(stat -c %s "$out/MirvoDst.exe")
dll_size=$(stat -c %s "$out/VlInst.dll")
tamper "MirvoDst.exe, a code byte" "$out/MirvoDst.exe" 1100
tamper "MirvoDst.exe, a byte of the embedded distribution" "$out/MirvoDst.exe" $(( exe_size / 2 ))
tamper "MirvoDst.exe, a byte of the signature" "$out/MirvoDst.exe" $(( exe_size - 300 ))
tamper "VlInst.dll, a code byte" "$out/VlInst.dll" 1100
tamper "VlInst.dll, the last image byte before the signature" "$out/VlInst.dll" \
  $(( $(stat -c %s "$work/unsigned-VlInst.dll") - 1 ))

# 4. Password from a file and a fixed signing time: two signings (the dist
# copies removed in between, the linked files relinked) give the same bytes.
configure -DMIRVO_SIGN_PKCS12="$work/signer.p12" -DMIRVO_SIGN_PASSWORD_ENV= \
  -DMIRVO_SIGN_PASSWORD_FILE="$work/password.txt" -DMIRVO_SIGN_TIME=1700000000 ||
  { echo "FAIL: configure with a password file"; cat "$work/configure.log"; exit 1; }
unset MIRVO_TEST_SIGN_PASSWORD
deliver || fail "signed build with a password file: $(tail -5 "$work/build.log")"
for f in MirvoDst.exe VlInst.dll; do
  verifies "$dist/$f" || fail "$f (password from a file) does not verify"
  cp "$dist/$f" "$work/first-$f"
done
rm -f "$build/launcher/MirvoDst.exe" "$build/extension/VlInst.dll"
deliver || fail "second signed build"
for f in MirvoDst.exe VlInst.dll; do
  cmp -s "$dist/$f" "$work/first-$f" || fail "$f: two signings at a fixed time differ"
done
# Without a fixed time the signatures carry the time of signing.
t1=$(osslsigncode verify -CAfile "$work/cert.pem" -in "$out/MirvoDst.exe" 2>/dev/null | grep -i "signing time" | head -1)
t2=$(osslsigncode verify -CAfile "$work/cert.pem" -in "$dist/MirvoDst.exe" 2>/dev/null | grep -i "signing time" | head -1)
case "$t2" in *2023*) ;; *) fail "fixed signing time not in the signature: '$t2'" ;; esac
[ "$t1" != "$t2" ] || fail "the time of signing and the fixed time read the same: '$t1'"

# 5. Signing off again: the deliverables are the linked files, unsigned.
configure -DMIRVO_SIGN_PKCS12= -DMIRVO_SIGN_PASSWORD_FILE= -DMIRVO_SIGN_TIME= ||
  fail "configure without signing"
deliver || fail "unsigned build after signing"
for f in MirvoDst.exe VlInst.dll; do
  cmp -s "$dist/$f" "$work/unsigned-$f" || fail "$f is not the unsigned file again"
done

[ $failures -eq 0 ] && echo "signing checks passed" || echo "$failures signing check(s) failed"
exit $(( failures > 0 ))
