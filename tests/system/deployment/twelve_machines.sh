#!/usr/bin/env bash
# Deploys the built launcher to 12 machines at once, as a deployment tool
# does: 12 Wine prefixes, each a copy of the session's prefix shaped into one
# kind of machine, each running the README's command line ("Deploying to many
# machines") at the same moment; then each exit code is held to the README's
# table for deployment tools and each machine to its detection rule.
#   scripts/wine_session.sh build tests/system/deployment/twelve_machines.sh build
# Prints one line per machine and exits non-zero when any machine differs.
# (Wine has no local system account: the runs are the prefix's own user's.)
set -uo pipefail

build=$(cd "${1:?build folder}" && pwd)
base=${WINEPREFIX:?run inside scripts/wine_session.sh}
work=$(mktemp -d "${TMPDIR:-/tmp}/mirvo-twelve.XXXXXX")
launcher_unix="$build/dist/MirvoDst.exe"
mirvo_unix="$build/standins/mirvo_app/Mirvo.exe"
layout_unix="$work/share/velandrisca"
damaged_unix="$work/share/damaged"

# Each machine: its name, its kind, the code the README's table promises
# for it, and whether the detection rule must find 1.4 afterwards (yes/no).
# The busy machine's own setup (held) has written 1.4's keys already.
machines=(
  "clean-1 clean 0 yes" "clean-2 clean 0 yes" "upgrade11-1 v11 0 yes" "upgrade11-2 v11 0 yes"
  "again14 v14 0 yes" "running running 16 no" "newer15 newer 17 no" "busy busy 3 yes"
  "layout-clean source 0 yes" "layout-upgrade11 source-v11 0 yes"
  "layout-damaged source-damaged 5 no" "layout-running source-running 16 no"
)

prefixes=()
finish() {
  for p in "${prefixes[@]}"; do WINEPREFIX="$p" wineserver -k 2>/dev/null; done
  for p in "${prefixes[@]}"; do WINEPREFIX="$p" wineserver -w 2>/dev/null; done
  rm -rf "$work"
}
trap finish EXIT

winpath() { echo "Z:${1//\//\\}"; }

# One layout on the "share", made once by /EXTRACT as the README says, and a
# copy of it with one byte changed.
mkdir -p "$work/share"
WINEPREFIX="$base" wine "$launcher_unix" "/EXTRACT=$(winpath "$layout_unix")" >/dev/null 2>&1
echo "layout made with code $?"
cp -a "$layout_unix" "$damaged_unix"
printf '\x00' | dd of="$damaged_unix/disk1/data1.cab" bs=1 seek=1999 conv=notrunc status=none

reg() { WINEPREFIX="$1" wine reg "${@:2}" >/dev/null 2>&1; }

# Shapes prefix $1 into machine kind $2.
shape() {
  local p=$1 kind=$2
  local folder='C:\Program Files\Velandrisca 1.1'
  case $kind in
    v11|source-v11)
      mkdir -p "$p/drive_c/Program Files/Velandrisca 1.1"
      reg "$p" add 'HKLM\Software\Zorvane Software\Velandrisca\1.1' /v Version /d 1.1 /f
      reg "$p" add 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\Mirvo.Exe' /v Path /d "$folder" /f
      reg "$p" add 'HKCU\Software\Zorvane Software\Velandrisca 1.1\General' /v Language /d de /f ;;
    v14)
      mkdir -p "$p/drive_c/Program Files/Velandrisca"
      reg "$p" add 'HKLM\Software\Zorvane Software\Velandrisca\1.4' /f
      reg "$p" add 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\Mirvo.Exe' /v Path /d 'C:\Program Files\Velandrisca' /f ;;
    newer)
      mkdir -p "$p/drive_c/Program Files/Velandrisca 1.5"
      reg "$p" add 'HKLM\Software\Zorvane Software\Velandrisca\1.5' /f
      reg "$p" add 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\Mirvo.Exe' /v Path /d 'C:\Program Files\Velandrisca 1.5' /f ;;
  esac
}

# Starts what must already run on machine $1 of kind $2: the application, or
# another launcher whose engine waits (the hold file never comes).
start_before() {
  local p=$1 kind=$2
  case $kind in
    running|source-running)
      WINEPREFIX="$p" wine "$mirvo_unix" >/dev/null 2>&1 &
      sleep 3 ;;
    busy)
      WINEPREFIX="$p" MIRVO_ENGINE_HOLD='C:\never.hold' \
        wine "$launcher_unix" /S -- -s >/dev/null 2>&1 &
      for _ in $(seq 150); do [ -d "$p/drive_c/~mirvo.tmp/disk1" ] && break; sleep 0.2; done
      sleep 3 ;;
  esac
}

# The README's command line on machine $1 of kind $2; its exit code in $work.
deploy() {
  local p=$1 kind=$2 name=$3
  WINEPREFIX="$p" wine cmd /c 'if not exist C:\deploy\ md C:\deploy' >/dev/null 2>&1
  local source=""
  case $kind in
    source|source-v11|source-running) source="/SOURCE=$(winpath "$layout_unix")" ;;
    source-damaged) source="/SOURCE=$(winpath "$damaged_unix")" ;;
  esac
  (
    cd "$build/dist" || exit 99
    if [ -n "$source" ]; then
      WINEPREFIX="$p" wine MirvoDst.exe "$source" '/LOG=C:\deploy\velandrisca.log' -- -s
    else
      WINEPREFIX="$p" wine MirvoDst.exe /S '/LOG=C:\deploy\velandrisca.log' -- -s
    fi
  ) >/dev/null 2>&1
  echo $? >"$work/$name.code"
}

# The machines, then all deployments at once.
for m in "${machines[@]}"; do
  read -r name kind _ _ <<<"$m"
  p="$work/$name"
  cp -a "$base" "$p"
  prefixes+=("$p")
  WINEPREFIX="$p" wineserver -p
  shape "$p" "$kind"
  start_before "$p" "$kind"
done
start=$(date +%s.%N)
for m in "${machines[@]}"; do
  read -r name kind _ _ <<<"$m"
  deploy "$work/$name" "$kind" "$name" &
done
# Only the deployments are waited for: the application and the held
# launcher stay until the prefixes' servers end.
for m in "${machines[@]}"; do
  read -r name _ _ _ <<<"$m"
  while [ ! -s "$work/$name.code" ]; do sleep 0.2; done
done
end=$(date +%s.%N)

failed=0
for m in "${machines[@]}"; do
  read -r name kind code installed <<<"$m"
  p="$work/$name"
  got=$(cat "$work/$name.code")
  WINEPREFIX="$p" wine reg query 'HKLM\SOFTWARE\Zorvane Software\Velandrisca\1.4' /reg:32 >/dev/null 2>&1
  detected=$([ $? -eq 0 ] && echo "1.4 installed" || echo "1.4 not installed")
  want_installed=$([ "$installed" = yes ] && echo "1.4 installed" || echo "1.4 not installed")
  log_exit=$(tr -d '\r' <"$p/drive_c/deploy/velandrisca.log" 2>/dev/null | grep ' exit: ' | tail -1 | cut -c21-)
  verdict=ok
  if [ "$got" != "$code" ] || [ "$detected" != "$want_installed" ]; then verdict=DIFFERS; failed=1; fi
  printf '%-18s %-15s code %-3s (table: %-3s) %-18s log: %s  %s\n' "$name" "$kind" "$got" "$code" \
    "$detected" "$log_exit" "$verdict"
done
awk -v s="$start" -v e="$end" 'BEGIN { printf "all 12 deployments ended within %.1f s of their common start\n", e - s }'
exit $failed
