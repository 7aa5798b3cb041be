#!/bin/sh
# Starts the build tree's window program as a newcomer would, under Xvfb (1280x800) with a
# window manager, and saves a screenshot of each start:
#   1. from an empty folder with a fresh home: the main window opens (its viewer is found
#      beside the program);
#   2. the same, with a picture, a text file and a missing path on its command line: the
#      picture goes in and one message names the other two.
#   tests/ui/newcomer_start.sh BUILD_DIR OUT_DIR
# Needs Xvfb, openbox, xdotool, x11-apps (xwd) and netpbm. The message is saved by itself
# too (newcomer-three-paths-window.png).
set -eu
build=$(cd "${1:?build folder}" && pwd)
out=$(mkdir -p "${2:?output folder}" && cd "$2" && pwd)
program="$build/zelvik-album-builder"
. "$(dirname "$0")/xvfb_session.sh"
start_screen :58

failed=0
# A fresh home of its own for each start, and an empty folder to start in.
start() {
  mkdir -p "$work/$1/home" "$work/$1/empty"
  shift
  (cd "$work/$name/empty" && HOME="$work/$name/home" XDG_CONFIG_HOME="$work/$name/home/.config" \
     exec "$program" "$@") > "$work/$name/log" 2>&1 &
  app=$!
}

# The window titled like $1 that the start shows, in $id; without one, says $2 ("empty
# folder: the main window did not open"), saves the screen as $3-failed.png and the
# program's log, and fails.
shown() {
  id=$(window_id "$1")
  [ -n "$id" ] && return 0
  echo "$2"; failed=1
  screenshot "$out/$3-failed.png"
  cat "$work/$name/log"
  return 1
}

stop() {
  kill $app 2>/dev/null || true
  wait $app 2>/dev/null || true
}

name=plain
start $name
if shown '^Zelvik Album Builder$' "empty folder: the main window did not open" newcomer-empty-folder; then
  sleep 1.5
  echo "empty folder: the main window opened"
  screenshot "$out/newcomer-empty-folder.png"
fi
stop

name=paths
mkdir -p "$work/inputs"
ppmmake orange 96 64 | pnmtopng > "$work/inputs/photo.png"
echo "a shopping list, not a picture" > "$work/inputs/notes.txt"
start $name "$work/inputs/photo.png" "$work/inputs/notes.txt" "$work/inputs/missing.jpg"
if shown '^Not added$' "three paths: no message" newcomer-three-paths; then
  sleep 4  # drawn
  echo "three paths: one message"
  screenshot "$out/newcomer-three-paths.png" "$id"
  messages=$(xdotool search --onlyvisible --name '^Not added$' | wc -l)
  echo "three paths: $messages message window(s) titled \"Not added\""
  [ "$messages" -eq 1 ] || failed=1
fi
stop
exit $failed
