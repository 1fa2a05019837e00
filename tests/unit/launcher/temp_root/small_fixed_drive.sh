# Prefix for the probe tests: one small fixed drive (C:, 5 MB) and roomy
# drives of the other kinds (A: floppy, D: CD-ROM, E: network, 1 GB each).
source "$(dirname "${BASH_SOURCE[0]}")/drive_layout.sh"
drive_layout "$1" "$2" c:fixed:5m a:floppy:1g d:cdrom:1g e:network:1g
