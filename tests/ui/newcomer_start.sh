#!/bin/sh
# Starts the build tree's window program as a newcomer would, under Xvfb (1280x800) with a
# window manager, and saves a screenshot of each start:
#   1. from an empty folder with a fresh home: the main window opens (its viewer is found
#      beside the program);
#   2. the same, with a picture, a text file and a missing path on its command line: the
#      picture goes in and one message names the other two.
#   tests/ui/newcomer_start.sh BUILD_DIR OUT_DIR
# Needs Xvfb, openbox, xdotool, x11-apps (xwd) and netpbm.
set -eu
build=$(cd "${1:?build folder}" && pwd)
out=$(mkdir -p "${2:?output folder}" && cd "$2" && pwd)
program="$build/zelvik-album-builder"
display=:58

work=$(mktemp -d)
trap 'kill $wm $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb $display -screen 0 1280x800x24 -nolisten tcp &
xvfb=$!
export DISPLAY=$display
sleep 1
openbox &
wm=$!
sleep 1

# The id of the first visible window with this title (empty after 30 s).
window_id() {
  for _ in $(seq 1 60); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$found" ] && { echo "$found"; return; }
    sleep 0.5
  done
}
screenshot() { xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$out/$1"; }

failed=0
# A fresh home of its own for each start, and an empty folder to start in.
start() {
  mkdir -p "$work/$1/home" "$work/$1/empty"
  shift
  (cd "$work/$name/empty" && HOME="$work/$name/home" XDG_CONFIG_HOME="$work/$name/home/.config" \
     exec "$program" "$@") > "$work/$name/log" 2>&1 &
  app=$!
}

name=plain
start $name
id=$(window_id '^Zelvik Album Builder$')
if [ -z "$id" ]; then
  echo "empty folder: the main window did not open"; failed=1
  screenshot newcomer-empty-folder-failed.png
  cat "$work/$name/log"
else
  sleep 1.5
  echo "empty folder: the main window opened"
  screenshot newcomer-empty-folder.png
fi
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true

name=paths
mkdir -p "$work/inputs"
ppmmake orange 96 64 | pnmtopng > "$work/inputs/photo.png"
echo "a shopping list, not a picture" > "$work/inputs/notes.txt"
start $name "$work/inputs/photo.png" "$work/inputs/notes.txt" "$work/inputs/missing.jpg"
id=$(window_id '^Not added$')
if [ -z "$id" ]; then
  echo "three paths: no message"; failed=1
  screenshot newcomer-three-paths-failed.png
  cat "$work/$name/log"
else
  sleep 4  # drawn
  echo "three paths: one message"
  screenshot newcomer-three-paths.png
  messages=$(xdotool search --onlyvisible --name '^Not added$' | wc -l)
  echo "three paths: $messages message window(s) titled \"Not added\""
  [ "$messages" -eq 1 ] || failed=1
fi
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true
exit $failed
