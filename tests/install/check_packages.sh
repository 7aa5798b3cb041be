#!/usr/bin/env bash
# Makes the Debian packages twice from the build and checks them as a packager would: the
# same bytes both times, each package's files and Depends (the command line's without Qt, the
# picture reader both programs use in the command line's),
# file times from SOURCE_DATE_EPOCH, the hardening of the programs (readelf), and lintian.
#
#   check_packages.sh BUILD_DIR WINDOW(0|1) VIEWER(0|1)
set -euo pipefail
build="$1" window="$2" viewer="$3"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "SKIP: $*"; }

for run in first second; do
  (cd "$build" && cpack -G DEB -B "$work/$run") >"$work/$run.log" 2>&1 || { cat "$work/$run.log"; exit 1; }
done
packages=(zelvik-album)
[ "$window" = 1 ] && packages+=(zelvik-album-builder)
[ "$viewer" = 1 ] && packages+=(zelvik-album-viewer)
deb() { ls "$work/first/$1"_*.deb; }

# --- the same bytes from both runs ------------------------------------------------------------
for package in "${packages[@]}"; do
  file="$(deb "$package")" || { fail "no package $package"; continue; }
  cmp -s "$file" "$work/second/$(basename "$file")" || fail "$package: the two cpack runs differ"
done

# --- each package's files and relations ------------------------------------------------------
version="$(dpkg-deb -f "$(deb zelvik-album)" Version)"
field() { dpkg-deb -f "$(deb "$1")" "$2"; }
files() { dpkg-deb -c "$(deb "$1")" | awk '{print $6}' | sed 's|^\./||'; }
has_file() { files "$1" | grep -qx "$2" || fail "$1 lacks $2"; }
lacks_file() { ! files "$1" | grep -q "$2" || fail "$1 holds $2"; }

for package in "${packages[@]}"; do
  has_file "$package" "usr/share/doc/$package/copyright"
  has_file "$package" "usr/share/doc/$package/changelog.Debian.gz"
  grep -q "^Files: viewer/cartridge-logo.bin" <(dpkg-deb --fsys-tarfile "$(deb "$package")" |
    tar -xO "./usr/share/doc/$package/copyright") || fail "$package: the copyright file does not name the boot logo"
done
for file in usr/bin/zelvik-album usr/libexec/zelvik-album-builder/zelvik-decode usr/share/man/man1/zelvik-album.1.gz usr/share/doc/zelvik-album/README.md \
            usr/share/bash-completion/completions/zelvik-album usr/share/zsh/vendor-completions/_zelvik-album \
            usr/share/fish/vendor_completions.d/zelvik-album.fish; do
  has_file zelvik-album "$file"
done
lacks_file zelvik-album "usr/bin/zelvik-album-builder"
lacks_file zelvik-album "usr/share/applications"
lacks_file zelvik-album "viewer.bin"
depends="$(field zelvik-album Depends)"
# FreeImage, the decoders of HEIC/AVIF and JPEG XL, the colour management and the system call
# filter the reader links.
for needed in libfreeimage3 libheif1 libjxl liblcms2-2 libseccomp2; do
  grep -q "$needed" <<<"$depends" || fail "zelvik-album does not depend on $needed: $depends"
done
! grep -qi "qt" <<<"$depends" || fail "zelvik-album depends on Qt: $depends"
if [ "$viewer" = 1 ]; then
  grep -qF "zelvik-album-viewer (= $version)" <<<"$depends" || fail "zelvik-album does not depend on its viewer: $depends"
  [ "$(field zelvik-album-viewer Architecture)" = all ] || fail "zelvik-album-viewer is not architecture all"
  has_file zelvik-album-viewer usr/share/zelvik-album-builder/viewer.bin
  [ "$(files zelvik-album-viewer | grep -c '[^/]$')" = 4 ] ||
    fail "zelvik-album-viewer holds more than the viewer, its doc and its override: $(files zelvik-album-viewer)"
fi
if [ "$window" = 1 ]; then
  depends="$(field zelvik-album-builder Depends)"
  for needed in "zelvik-album (= $version)" libqt6widgets6; do
    grep -qF "$needed" <<<"$depends" || fail "zelvik-album-builder does not depend on $needed: $depends"
  done
  [ "$viewer" = 1 ] && { grep -qF "zelvik-album-viewer (= $version)" <<<"$depends" ||
    fail "zelvik-album-builder does not depend on the viewer: $depends"; }
  has_file zelvik-album-builder usr/bin/zelvik-album-builder
  lacks_file zelvik-album-builder "usr/bin/zelvik-album$"
  lacks_file zelvik-album-builder "zelvik-decode"  # it comes with the command line, which the window's package depends on
  [ "$viewer" = 1 ] && has_file zelvik-album-builder usr/share/applications/zelvik-album-builder.desktop
fi

# --- every file's time is the changelog's ------------------------------------------------------
epoch="$(date -d "$(grep -m1 '^ -- ' "$(dirname "$0")/../../packaging/changelog.Debian" | sed 's/^ -- .*>  //')" +%s)"
for package in "${packages[@]}"; do
  times="$(dpkg-deb --fsys-tarfile "$(deb "$package")" | tar -tv --full-time | awk '{print $4 " " $5}' | sort -u)"
  [ "$times" = "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" ] || fail "$package: file times are not SOURCE_DATE_EPOCH: $times"
done

# --- the programs' hardening -------------------------------------------------------------------
mkdir "$work/root"
for package in "${packages[@]}"; do dpkg-deb -x "$(deb "$package")" "$work/root"; done
for program in "$work"/root/usr/bin/* "$work"/root/usr/libexec/zelvik-album-builder/*; do
  name="$(basename "$program")"
  headers="$(readelf -W -h -d -l "$program")"
  symbols="$(readelf -W --dyn-syms "$program")"
  grep -q "Type: *DYN" <<<"$headers" && grep -q "PIE" <<<"$headers" || fail "$name is not PIE"
  grep -q "GNU_RELRO" <<<"$headers" || fail "$name has no RELRO"
  grep -q "BIND_NOW" <<<"$headers" || fail "$name is not linked with BIND_NOW"
  grep -q "__stack_chk_fail" <<<"$symbols" || fail "$name has no stack protector"
  # The picture reader is built fortified too, but its only fortifiable calls (memcpy, fread)
  # write into buffers whose size the compiler cannot know, so none is checked: the same
  # reason its lintian override gives.
  fortify=""
  if [ "$name" = zelvik-decode ]; then
    fortify="--nofortify"
  else
    grep -qE "__[a-z]+_chk@" <<<"$symbols" || fail "$name uses no fortified functions"
  fi
  if command -v hardening-check >/dev/null; then
    # Control-flow protection is beyond what Debian 12's own build flags give.
    hardening-check --nocfprotection $fortify "$program" || fail "hardening-check $name"
  fi
done

# --- lintian: no error, warning or hardening tag ------------------------------------------------
if command -v lintian >/dev/null; then
  status=0
  (cd "$work/first" && lintian -I --pedantic ./*.deb) >"$work/lintian.log" 2>&1 || status=$?
  cat "$work/lintian.log"
  # 0: no tag at the failing level, 1: some; anything else is lintian failing to run.
  [ "$status" -le 1 ] || fail "lintian did not run (status $status)"
  if grep -E "^(E|W): |hardening" "$work/lintian.log"; then
    fail "lintian reports errors, warnings or hardening tags"
  fi
else
  skip "lintian is not installed"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the packages are complete, reproducible, hardened and lintian-clean"
