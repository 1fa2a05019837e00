# Prefix for the probe tests: fixed drives C: 50 MB, D: 300 MB and F: 8 GB
# (tmpfs reserves nothing up front, so the 8 GB cost no memory).
source "$(dirname "${BASH_SOURCE[0]}")/drive_layout.sh"
drive_layout "$1" "$2" c:fixed:50m d:fixed:300m f:fixed:8g
