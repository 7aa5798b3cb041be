#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR under /usr and checks what a package would hold:
# the file list (which follows the build's options), the menu entry and the metadata through
# their validators, --help/--version without a display, and that both installed programs,
# started from another folder, find the installed viewer.
#
#   check_install.sh BUILD_DIR WINDOW(0|1) VIEWER(0|1) MANUALS(0|1)
set -euo pipefail
build="$1" window="$2" viewer="$3" manuals="$4"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "SKIP: $*"; }

DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" || { cat "$work/install.log"; exit 1; }

# --- the file list ------------------------------------------------------------------------
# Each package's doc folder and lintian override.
package_files() {
  expected+=("usr/share/doc/$1/changelog.Debian.gz" "usr/share/doc/$1/copyright" "usr/share/lintian/overrides/$1")
}
expected=(usr/bin/zelvik-album
          usr/libexec/zelvik-album/zelvik-decode
          usr/share/doc/zelvik-album/README.md.gz
          usr/share/bash-completion/completions/zelvik-album
          usr/share/zsh/vendor-completions/_zelvik-album
          usr/share/fish/vendor_completions.d/zelvik-album.fish)
package_files zelvik-album
[ "$manuals" = 1 ] && expected+=(usr/share/man/man1/zelvik-album.1.gz)
if [ "$viewer" = 1 ]; then
  expected+=(usr/share/zelvik-album-viewer/viewer.bin)
  package_files zelvik-album-viewer
fi
if [ "$window" = 1 ]; then
  expected+=(usr/bin/zelvik-album-builder)
  package_files zelvik-album-builder
  [ "$manuals" = 1 ] && expected+=(usr/share/man/man1/zelvik-album-builder.1.gz)
  if [ "$viewer" = 1 ]; then  # the menu starts the window, which needs the viewer
    expected+=(usr/share/applications/zelvik-album-builder.desktop
               usr/share/metainfo/org.example.zelvik.albumbuilder.metainfo.xml
               usr/share/icons/hicolor/scalable/apps/zelvik-album-builder.svg)
    for size in 16 32 48 64 128 256; do
      expected+=("usr/share/icons/hicolor/${size}x${size}/apps/zelvik-album-builder.png")
    done
  fi
fi
(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed"
printf '%s\n' "${expected[@]}" | LC_ALL=C sort >"$work/expected"
if ! diff -u "$work/expected" "$work/installed"; then fail "installed files differ from the expected list (- expected, + installed)"; fi

for program in zelvik-album zelvik-album-builder; do
  [ -x "$root/usr/bin/$program" ] || continue
  # No display at all: an answer that needed the window framework would fail here.
  out="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$root/usr/bin/$program" --version)" ||
    fail "$program --version failed"
  grep -q "^$program [0-9]" <<<"$out" && grep -q "the Zelvik Album Builder authors" <<<"$out" &&
    grep -q "MIT License" <<<"$out" || fail "$program --version: $out"
  out="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$root/usr/bin/$program" --help)" ||
    fail "$program --help failed"
  grep -qi "^usage: $program" <<<"$out" || fail "$program --help: $out"
done

# --- the manual page, as man shows it -----------------------------------------------------------
page="$root/usr/share/man/man1/zelvik-album.1.gz"
if [ "$manuals" = 1 ] && command -v man >/dev/null; then
  MANWIDTH=100 man -l "$page" 2>/dev/null | col -b >"$work/manual.txt"
  for heading in SYNOPSIS DESCRIPTION "COMMAND BUILD" "COMMAND INFO" "COMMAND EXTRACT" "EXIT STATUS" FILES "JSON OUTPUT"; do
    [ "$(grep -cx "$heading" "$work/manual.txt")" = 1 ] || fail "the manual page has not one $heading section"
  done
  ! grep -q "TMP_ALBUM" "$work/manual.txt" || fail "the manual page names TMP_ALBUM, which is not written"
  [ "$(grep -cE "Build +one +album +from +the +inputs" "$work/manual.txt")" = 1 ] || fail "the manual page repeats build's help"
  # Each command's section holds its own options only.
  sed -n '/^COMMAND INFO$/,/^COMMAND EXTRACT$/p' "$work/manual.txt" >"$work/info-section.txt"
  grep -q -- "--json" "$work/info-section.txt" && ! grep -q -- "--files-from" "$work/info-section.txt" ||
    fail "the manual page's info section does not hold info's options alone"
elif [ "$manuals" = 1 ]; then
  skip "man is not installed: the manual page was not read"
fi

# --- the validators -------------------------------------------------------------------------
desktop="$root/usr/share/applications/zelvik-album-builder.desktop"
metainfo="$root/usr/share/metainfo/org.example.zelvik.albumbuilder.metainfo.xml"
if [ -f "$desktop" ]; then
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
    grep -qx 'Exec=zelvik-album-builder %F' "$desktop" || fail "the menu entry does not start the window with its files"
  else
    skip "desktop-file-validate is not installed (desktop-file-utils)"
  fi
fi
if [ -f "$metainfo" ]; then
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
  else
    skip "appstreamcli is not installed (appstream)"
  fi
fi

# --- the installed viewer, found from another folder ------------------------------------------
if [ "$viewer" = 1 ]; then
  elsewhere="$work/elsewhere"
  mkdir -p "$elsewhere/pictures"
  "$build/make-sample-pictures" "$elsewhere/pictures" >/dev/null
  cd "$elsewhere"
  if env -u ZELVIK_VIEWER "$root/usr/bin/zelvik-album" build -o album.gba pictures >"$work/build.log" 2>&1 &&
     env -u ZELVIK_VIEWER "$root/usr/bin/zelvik-album" info album.gba | grep -q "'album.gba': an album with"; then
    echo "zelvik-album found the installed viewer from $elsewhere"
  else
    cat "$work/build.log"
    fail "the installed zelvik-album did not build with the installed viewer"
  fi

  if [ "$window" = 1 ]; then
    if command -v xvfb-run >/dev/null && command -v xwininfo >/dev/null; then
      # The window's title tells which came up: the album builder, or the not-found notice.
      xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
        env -u ZELVIK_VIEWER "$0" & program=$!
        for _ in $(seq 1 150); do
          titles="$(xwininfo -root -tree 2>/dev/null)"
          if grep -q "\"GBA Viewer not Found !!\"" <<<"$titles"; then result=not-found; break; fi
          if grep -q "\"Zelvik Album Builder\"" <<<"$titles"; then result=window; break; fi
          sleep 0.2
        done
        kill "$program" 2>/dev/null; wait "$program" 2>/dev/null
        echo "${result:-nothing}"' "$root/usr/bin/zelvik-album-builder" >"$work/window.log" 2>&1 || true
      if [ "$(tail -n1 "$work/window.log")" = window ]; then
        echo "zelvik-album-builder found the installed viewer from $elsewhere"
      else
        cat "$work/window.log"
        fail "the installed zelvik-album-builder did not come up with the installed viewer"
      fi
    else
      skip "xvfb-run or xwininfo is not installed: the installed window was not started"
    fi
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the installed tree is complete and valid"
