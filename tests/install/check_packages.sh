#!/usr/bin/env bash
# Makes the Debian packages as a packager would and checks them: two builds of the same
# sources in two different folders (with SOURCE_DATE_EPOCH set, as the README says) give the
# same bytes; each package's files, synopsis and Depends (the command line's without Qt, the
# picture reader both programs use in the command line's), the viewer's Built-Using; file
# times from SOURCE_DATE_EPOCH; the hardening of the programs (readelf); the manual pages at
# 80 columns; and lintian -I --pedantic with nothing but the packages' own overrides.
#
#   check_packages.sh SOURCE_DIR WINDOW(0|1) VIEWER(0|1)
#
# Each build is a fresh one without the tests (about two minutes with 6 jobs).
set -euo pipefail
source_dir="$(cd "$1" && pwd)" window="$2" viewer="$3"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "SKIP: $*"; }

# The time the packages carry: the last commit's, as the README suggests, else the changelog's.
changelog_epoch="$(date -d "$(grep -m1 '^ -- ' "$source_dir/packaging/changelog.Debian" | sed 's/^ -- .*>  //')" +%s)"
SOURCE_DATE_EPOCH="$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || echo "$changelog_epoch")"
export SOURCE_DATE_EPOCH

# The same sources (as git lists them: committed and not yet committed, nothing ignored) in
# two folders of different names and depths, each built in a folder of its own.
folders=("$work/one/src" "$work/second-folder/deeper/zelvik")
for folder in "${folders[@]}"; do
  mkdir -p "$folder"
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
     [ -e "$file" ] && printf '%s\0' "$file"
   done | xargs -0 cp --parents -t "$folder")
done
for folder in "${folders[@]}"; do
  {
    cmake -S "$folder" -B "$folder/build-deb" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
      -DZELVIK_BUILD_TESTS=OFF -DZELVIK_BUILD_UI="$window" -DZELVIK_BUILD_VIEWER="$viewer" &&
      cmake --build "$folder/build-deb" -j 6 &&
      (cd "$folder/build-deb" && cpack -G DEB -B "$folder/packages")
  } >"$folder.log" 2>&1 || { tail -50 "$folder.log"; exit 1; }
done
packages=(zelvik-album)
[ "$window" = 1 ] && packages+=(zelvik-album-builder)
[ "$viewer" = 1 ] && packages+=(zelvik-album-viewer)
first="${folders[0]}/packages"
deb() { ls "$first/$1"_*.deb; }

# --- the same bytes from both folders -----------------------------------------------------------
for package in "${packages[@]}"; do
  file="$(deb "$package")" || { fail "no package $package"; continue; }
  other="${folders[1]}/packages/$(basename "$file")"
  if ! cmp -s "$file" "$other"; then
    fail "$package: the builds in two folders differ"
    diff <(dpkg-deb -c "$file") <(dpkg-deb -c "$other") | head -20 || true
  fi
done

# --- each package's files, synopsis and relations ---------------------------------------------
version="$(dpkg-deb -f "$(deb zelvik-album)" Version)"
field() { dpkg-deb -f "$(deb "$1")" "$2"; }
files() { dpkg-deb -c "$(deb "$1")" | awk '{print $6}' | sed 's|^\./||'; }
has_file() { files "$1" | grep -qx "$2" || fail "$1 lacks $2"; }
lacks_file() { ! files "$1" | grep -q "$2" || fail "$1 holds $2"; }
extract() { dpkg-deb --fsys-tarfile "$(deb "$1")" | tar -xO "./$2"; }

synopses=()
for package in "${packages[@]}"; do
  has_file "$package" "usr/share/doc/$package/copyright"
  has_file "$package" "usr/share/doc/$package/changelog.Debian.gz"
  grep -q "^Files: viewer/cartridge-logo.bin" <(extract "$package" "usr/share/doc/$package/copyright") ||
    fail "$package: the copyright file does not name the boot logo"
  synopsis="$(field "$package" Description | head -1)"
  synopses+=("$synopsis")
  grep -q "^Game Boy Advance photo-album ROM builder - " <<<"$synopsis" || fail "$package: synopsis '$synopsis'"
  [ -z "$(field "$package" Homepage)" ] || fail "$package: a Homepage with no site behind it"
done
[ "$(printf '%s\n' "${synopses[@]}" | sort -u | wc -l)" = "${#packages[@]}" ] ||
  fail "the packages share a synopsis: $(printf '\n  %s' "${synopses[@]}")"
for file in usr/bin/zelvik-album usr/libexec/zelvik-album/zelvik-decode usr/share/man/man1/zelvik-album.1.gz \
            usr/share/doc/zelvik-album/README.md.gz \
            usr/share/bash-completion/completions/zelvik-album usr/share/zsh/vendor-completions/_zelvik-album \
            usr/share/fish/vendor_completions.d/zelvik-album.fish; do
  has_file zelvik-album "$file"
done
lacks_file zelvik-album "README.md$"
lacks_file zelvik-album "usr/bin/zelvik-album-builder"
lacks_file zelvik-album "usr/share/applications"
lacks_file zelvik-album "viewer.bin"
[ "$(extract zelvik-album usr/share/doc/zelvik-album/README.md.gz | gunzip | cmp - "$source_dir/README.md" && echo same)" = same ] ||
  fail "the installed README is not the README"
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
  has_file zelvik-album-viewer usr/share/zelvik-album-viewer/viewer.bin
  [ "$(files zelvik-album-viewer | grep -c '[^/]$')" = 4 ] ||
    fail "zelvik-album-viewer holds more than the viewer, its doc and its override: $(files zelvik-album-viewer)"
  # viewer.bin links newlib's memset and libgcc's division: their sources at the versions built with.
  built_using="$(field zelvik-album-viewer Built-Using)"
  for binary in libnewlib-arm-none-eabi gcc-arm-none-eabi; do
    expected="$(dpkg-query -W -f='${source:Package} (= ${source:Version})' "$binary")"
    grep -qF "$expected" <<<"$built_using" || fail "Built-Using lacks $expected: $built_using"
  done
  [ "$(field zelvik-album-viewer Source)" = zelvik-album-builder ] || fail "the viewer's Source: $(field zelvik-album-viewer Source)"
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
  if [ "$viewer" = 1 ]; then
    has_file zelvik-album-builder usr/share/applications/zelvik-album-builder.desktop
    metainfo="$(extract zelvik-album-builder usr/share/metainfo/org.example.zelvik.albumbuilder.metainfo.xml)"
    ! grep -qE "https?://[^<\"]*example" <<<"$metainfo" || fail "the AppStream metadata links to a placeholder address"
  fi
fi

# --- the logo bytes only where the section says non-free ---------------------------------------
for package in "${packages[@]}"; do
  section="$(field "$package" Section)"
  expected=contrib/graphics
  [ "$package" = zelvik-album-viewer ] && expected=non-free/otherosfs
  [ "$section" = "$expected" ] || fail "$package is in $section, not $expected"
  mkdir -p "$work/logo/$package"
  dpkg-deb -x "$(deb "$package")" "$work/logo/$package"
  carriers="$(python3 - "$source_dir/viewer/cartridge-logo.bin" "$work/logo/$package" <<'PY'
import pathlib, sys
logo = pathlib.Path(sys.argv[1]).read_bytes()
for path in sorted(pathlib.Path(sys.argv[2]).rglob("*")):
    if path.is_file() and not path.is_symlink() and logo in path.read_bytes():
        print(path.name)
PY
)"
  if [ "$package" = zelvik-album-viewer ]; then
    [ "$carriers" = viewer.bin ] || fail "the viewer's package: the logo bytes in '$carriers', not viewer.bin alone"
  else
    [ -z "$carriers" ] || fail "$package (contrib) holds the logo bytes in $carriers"
  fi
done

# --- every file's time is SOURCE_DATE_EPOCH ---------------------------------------------------
for package in "${packages[@]}"; do
  times="$(dpkg-deb --fsys-tarfile "$(deb "$package")" | tar -tv --full-time | awk '{print $4 " " $5}' | sort -u)"
  [ "$times" = "$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')" ] ||
    fail "$package: file times are not SOURCE_DATE_EPOCH: $times"
done

# --- the programs' hardening -------------------------------------------------------------------
mkdir "$work/root"
for package in "${packages[@]}"; do dpkg-deb -x "$(deb "$package")" "$work/root"; done
# The functions _FORTIFY_SOURCE can check, and those the picture reader's override names.
fortifiable="memcpy|memmove|mempcpy|memset|fread|read|pread|recv|recvfrom|strcpy|stpcpy|strncpy|strcat|strncat|sprintf|snprintf|vsprintf|vsnprintf|printf|fprintf|vfprintf|getcwd|realpath|readlink|gets|fgets|wcscpy|confstr|ppoll|poll"
override_names="memcpy memmove memset fread"
for program in "$work"/root/usr/bin/* "$work"/root/usr/libexec/zelvik-album/*; do
  name="$(basename "$program")"
  headers="$(readelf -W -h -d -l "$program")"
  symbols="$(readelf -W --dyn-syms "$program")"
  sections="$(readelf -W -S "$program")"
  grep -q "Type: *DYN" <<<"$headers" && grep -q "PIE" <<<"$headers" || fail "$name is not PIE"
  grep -q "GNU_RELRO" <<<"$headers" || fail "$name has no RELRO"
  grep -q "BIND_NOW" <<<"$headers" || fail "$name is not linked with BIND_NOW"
  grep -q "__stack_chk_fail" <<<"$symbols" || fail "$name has no stack protector"
  ! grep -qE " \.comment | \.note " <<<"$sections" || fail "$name keeps a .comment or .note section dh_strip would remove"
  ! grep -q "$work" <"$program" || fail "$name holds the path of the folder it was built in"
  fortify=""
  if [ "$name" = zelvik-decode ]; then
    # Its override says: these are the unchecked calls it makes.
    used="$(grep -oE " ($fortifiable)@" <<<"$symbols" | tr -d ' @' | sort -u | tr '\n' ' ')"
    for function in $used; do
      grep -qw "$function" <<<"$override_names" || fail "zelvik-decode calls $function, which its override does not name"
    done
    fortify="--nofortify"
  else
    grep -qE "__[a-z]+_chk@" <<<"$symbols" || fail "$name uses no fortified functions"
  fi
  if command -v hardening-check >/dev/null; then
    # Control-flow protection is beyond what Debian 12's own build flags give.
    hardening-check --nocfprotection $fortify "$program" || fail "hardening-check $name"
  fi
done
grep -qF "memcpy, memmove,"$'\n'"# memset and fread have" "${folders[0]}/build-deb/packaging/lintian/zelvik-album" ||
  fail "the override's reason does not name what the test checks: $(cat "${folders[0]}/build-deb/packaging/lintian/zelvik-album")"

# --- the manual pages at 80 columns ---------------------------------------------------------------
if command -v man >/dev/null; then
  for page in "$work"/root/usr/share/man/man1/*.1.gz; do
    name="$(basename "$page" .1.gz)"
    text="$(MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "$page" 2>/dev/null | col -b)"
    long="$(awk 'length > 80' <<<"$text")"
    [ -z "$long" ] || fail "$name's manual page goes past 80 columns:"$'\n'"$long"
    # A word broken by hyphenation, or a name with a slash, a dot or a leading dash broken at a dash.
    broken="$(grep -E -- '‐$|(/|\.|^ *-|[[:space:]]-)[^[:space:]]*-$' <<<"$text" || true)"
    [ -z "$broken" ] || fail "$name's manual page breaks a name at a line's end:"$'\n'"$broken"
    ! grep -q "file://" <<<"$text" || fail "$name's manual page gives a file:// address"
    ! grep -qi "the manual page" <<<"$text" || fail "$name's manual page sends the reader to a manual page: itself"
  done
else
  skip "man is not installed (man-db)"
fi

# --- lintian: nothing beyond the packages' overrides ------------------------------------------
if command -v lintian >/dev/null; then
  status=0
  (cd "$first" && lintian -I --pedantic ./*.deb) >"$work/lintian.log" 2>&1 || status=$?
  cat "$work/lintian.log"
  # 0: no tag at the failing level, 1: some; anything else is lintian failing to run.
  [ "$status" -le 1 ] || fail "lintian did not run (status $status)"
  # Overridden tags are not shown; an unused override is a tag itself (I: unused-override).
  if grep -E "^[EWIPX]: " "$work/lintian.log"; then
    fail "lintian reports tags beyond the overrides"
  fi
else
  skip "lintian is not installed"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the packages are complete, the same from any folder, hardened and lintian-clean"
