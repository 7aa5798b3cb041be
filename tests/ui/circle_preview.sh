#!/bin/sh
# Under Xvfb (1280x800, as the window's other screen scripts), shows the album builder with an
# 800x800 circle selected in a preview area wider than tall, and keeps the screenshots for a
# person to look at; fails when the circle is not drawn round (width and height within a pixel).
#   tests/ui/circle_preview.sh build/circle-preview-screenshot OUT_DIR
# Needs Xvfb; uses openbox for a framed window when it is there.
set -eu
program=$(cd "$(dirname "${1:?the screenshot program}")" && pwd)/$(basename "$1")
out=$(mkdir -p "${2:?output folder}" && cd "$2" && pwd)
display=:58

work=$(mktemp -d)
trap 'kill $wm $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
wm=""
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY="$display"
for _ in $(seq 1 40); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.25
done
if command -v openbox > /dev/null; then
  openbox > /dev/null 2>&1 &
  wm=$!
  sleep 1
fi
XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb "$program" "$out"
