#!/bin/sh
# Starts the album builder window under Xvfb (1280x800) with a window manager at 150 % and
# 200 % scaling, checks that the whole framed window is on the screen and that a click on
# Build reaches it (with an empty list it answers "No Picture"), and saves a screenshot of each;
# then starts it with two pictures named on its command line, as "Open with" does, and checks
# that both rows are there (in the list it keeps when Escape ends it).
#   tests/ui/window_fits_screen.sh BUILD_DIR OUT_DIR
# Needs Xvfb, openbox, xdotool, xwininfo and xprop (x11-utils), xwd (x11-apps) and netpbm.
set -eu
build=$(cd "${1:?build folder}" && pwd)
out=$(mkdir -p "${2:?output folder}" && cd "$2" && pwd)
program="$build/zelvik-album-builder"
display=:57

. "$(dirname "$0")/xvfb_session.sh"
start_screen :57

failed=0
for scale in 1.5 2; do
  # A settings folder of its own: no list kept from another run.
  XDG_CONFIG_HOME="$work/config-$scale" QT_SCALE_FACTOR=$scale \
    sh -c "cd '$work' && exec '$program'" > "$work/log-$scale" 2>&1 &
  app=$!
  id=$(window_id '^Zelvik Album Builder$')
  if [ -z "$id" ]; then
    echo "scale $scale: the window did not appear"; cat "$work/log-$scale"
    kill $app 2>/dev/null || true; failed=1; continue
  fi
  sleep 1.5  # the window manager places and frames it; the window then fits itself
  # The frame's outer edges, as the window manager drew them.
  frame=$(xwininfo -id "$id" -frame | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                                           /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
  set -- $frame
  x=$1 y=$2 w=$3 h=$4
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  set -- ${extents:-0 0 0 0}
  left=$1 right=$2 top=$3 bottom=$4
  fx=$((x - left)) fy=$((y - top)) fw=$((w + left + right)) fh=$((h + top + bottom))
  echo "scale $scale: window $w x $h at $x,$y; with its frame $fw x $fh at $fx,$fy"
  if [ $fx -lt 0 ] || [ $fy -lt 0 ] || [ $((fx + fw)) -gt 1280 ] || [ $((fy + fh)) -gt 800 ]; then
    echo "scale $scale: the window does not fit on the 1280x800 screen"; failed=1
  fi
  screenshot "$out/window-scale-$scale.png"
  # Build sits at the bottom right corner, 26 x 22 dialog units from it (about 40 x 37 pixels
  # at 100 %): its middle, at this scale.
  bx=$(awk -v x="$x" -v w="$w" -v s="$scale" 'BEGIN { printf "%d", x + w - 40 * s }')
  by=$(awk -v y="$y" -v h="$h" -v s="$scale" 'BEGIN { printf "%d", y + h - 37 * s }')
  xdotool mousemove "$bx" "$by" click 1
  answer=""
  for _ in $(seq 1 20); do
    answer=$(xdotool search --onlyvisible --name '^No Picture$' 2>/dev/null | head -n 1) || true
    [ -n "$answer" ] && break
    sleep 0.25
  done
  if [ -n "$answer" ]; then
    echo "scale $scale: Build answered with \"No Picture\""
    sleep 2  # drawn
    screenshot "$out/window-scale-$scale-build-clicked.png" "$answer"
  else
    echo "scale $scale: the click at $bx,$by did not reach Build"; failed=1
  fi
  kill $app 2>/dev/null || true
  wait $app 2>/dev/null || true
done

ppmmake red 64 48 | pnmtopng > "$work/red.png"
ppmmake blue 48 64 | pnmtopng > "$work/blue.png"
XDG_CONFIG_HOME="$work/config-open" sh -c "cd '$work' && exec '$program' '$work/red.png' '$work/blue.png'" \
  > "$work/log-open" 2>&1 &
app=$!
id=$(window_id '^Zelvik Album Builder$')
if [ -z "$id" ]; then
  echo "two paths: the window did not appear"; failed=1
else
  sleep 2  # the paths are added once the window is up
  screenshot "$out/window-opened-with-two-paths.png"
  xdotool windowactivate --sync "$id" key Escape 2>/dev/null || xdotool key Escape
  wait $app 2>/dev/null || true
  kept=$(cat "$work/config-open/zelvik/zelvik-album-builder.conf" 2>/dev/null || true)
  case "$kept" in
    *red.png*blue.png*) echo "two paths: both rows are in the list, in the order given" ;;
    *) echo "two paths: the rows are not in the list"; cat "$work/log-open"; failed=1 ;;
  esac
fi
exit $failed
