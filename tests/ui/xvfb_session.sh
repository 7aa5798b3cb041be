# Sourced by the window's screen scripts: a 1280x800 Xvfb screen with a window manager, and
# the ways they find and photograph windows on it.
#   . tests/ui/xvfb_session.sh; start_screen :57
# Needs Xvfb, openbox, xdotool, xwd (x11-apps) and netpbm.

# Starts the screen and the window manager; both end, and the work folder goes, when the script
# exits.
start_screen() {
  work=$(mktemp -d)
  trap 'kill $wm $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
  Xvfb "$1" -screen 0 1280x800x24 -nolisten tcp &
  xvfb=$!
  export DISPLAY="$1"
  sleep 1
  openbox > /dev/null 2>&1 &
  wm=$!
  sleep 1
}

# The id of the first visible window with a title matching $1 (empty after 30 s).
window_id() {
  for _ in $(seq 1 60); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$found" ] && { echo "$found"; return; }
    sleep 0.5
  done
}

# The whole screen into the PNG file $1; with a window id as $2, that window as well into
# $1 with "-window" before ".png". (Under Xvfb a second top-level Qt window shows black on the
# screen's own picture even while it is drawn; its own contents are what it shows.)
screenshot() {
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$1"
  [ -n "${2:-}" ] && xwd -id "$2" -silent | xwdtopnm 2>/dev/null | pnmtopng > "${1%.png}-window.png"
  return 0
}
