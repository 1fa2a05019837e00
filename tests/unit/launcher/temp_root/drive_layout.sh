# Shapes the drives of a private Wine prefix from tmpfs mounts of chosen sizes.
# Sourced by the layout scripts, which call:
#   drive_layout <setup|cleanup> <prefix> <letter>:<type>:<size> ...
# type is fixed, floppy, cdrom or network (Wine's drive types); size is a
# tmpfs size such as 50m. Every other drive letter of the prefix is removed,
# Z: (the host's root) included, so the drive list holds only these. C: keeps
# the prefix's Windows folders through symbolic links, which take no room on
# the mount. Mounting needs root; without it the test is skipped (exit 77).

drive_layout_skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}

drive_layout_setup() {
  local prefix=$1; shift
  local mounts=$prefix/mirvo_drives
  [ "$(id -u)" = 0 ] || drive_layout_skip "tmpfs drives need root to mount"

  local link
  for link in "$prefix"/dosdevices/[a-z]:; do
    [ -L "$link" ] || [ -e "$link" ] && rm -f "$link"
  done

  local reg="" drive letter type size dir entry
  mkdir -p "$mounts"
  for drive in "$@"; do
    IFS=: read -r letter type size <<<"$drive"
    dir=$mounts/$letter
    mkdir -p "$dir"
    if ! out=$(mount -t tmpfs -o "size=$size" mirvo_drive "$dir" 2>&1); then
      drive_layout_skip "mounting a tmpfs drive was refused: $out"
    fi
    if [ "$letter" = c ]; then
      for entry in "$prefix"/drive_c/*; do ln -s "$entry" "$dir/$(basename "$entry")"; done
    fi
    ln -s "$dir" "$prefix/dosdevices/$letter:"
    [ "$type" != fixed ] && reg+="\"$letter:\"=\"$type\""$'\n'
  done

  # No Wine process runs in the prefix yet, so its registry file can be
  # extended directly; mountmgr reads the drive types when it starts.
  if [ -n "$reg" ]; then
    printf '\n[Software\\\\Wine\\\\Drives] %s\n%s' "$(date +%s)" "$reg" >> "$prefix/system.reg"
  fi
}

drive_layout_cleanup() {
  local prefix=$1
  local dir
  for dir in "$prefix"/mirvo_drives/*; do
    [ -d "$dir" ] || continue
    if mountpoint -q "$dir"; then
      umount "$dir" 2>/dev/null || umount -l "$dir"
    fi
    rm -rf "$dir"
  done
  rmdir "$prefix/mirvo_drives" 2>/dev/null
  return 0
}

drive_layout() {
  local action=$1 prefix=$2; shift 2
  case $action in
    setup) drive_layout_setup "$prefix" "$@" ;;
    cleanup) drive_layout_cleanup "$prefix" ;;
    *) echo "unknown action $action" >&2; exit 2 ;;
  esac
}
