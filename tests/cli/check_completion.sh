#!/usr/bin/env bash
# Loads the shell completions of zelvik-album as each shell would and asks them what they
# offer: commands after "zelvik-album b", the values of --shape=, and for bash every long
# option that `zelvik-album COMMAND --help` lists (so the two cannot drift apart).
#
#   check_completion.sh PROGRAM COMPLETION_DIR
set -uo pipefail
program="$1" dir="$(realpath "$2")"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "SKIP: $*"; }

# --- bash ------------------------------------------------------------------------------------
if [ -f /usr/share/bash-completion/bash_completion ]; then
  # complete LINE: what bash offers for the last word of LINE, one per line.
  bash_offers() {
    bash --norc --noprofile -c '
      source /usr/share/bash-completion/bash_completion
      source "$1"
      compopt() { :; }  # only a real completion may change its options
      COMP_LINE="$2"; COMP_POINT=${#COMP_LINE}
      read -ra COMP_WORDS <<<"$COMP_LINE"
      [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
      # bash splits words at "=" too, as COMP_WORDBREAKS says.
      words=(); for word in "${COMP_WORDS[@]}"; do
        if [[ $word == --*=* ]]; then words+=("${word%%=*}" "=" "${word#*=}"); else words+=("$word"); fi
      done
      COMP_WORDS=("${words[@]}"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      _zelvik_album zelvik-album "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
      printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$dir/zelvik-album.bash" "$1"
  }
  declare -A cases=(
    ["zelvik-album b"]="build"
    ["zelvik-album e"]="extract"
    ["zelvik-album h"]="help"
    ["zelvik-album help i"]="info"
    ["zelvik-album build --shape="]=$'classic\nfill\nfit'
    ["zelvik-album build --colour="]=$'nearest\ntruncate'
    ["zelvik-album build --size "]=$'16\n2\n32\n4\n8'
    ["zelvik-album build --pad="]=$'128k\nnone\npow2'
    ["zelvik-album info --j"]="--json"
  )
  for line in "${!cases[@]}"; do
    got="$(bash_offers "$line")"
    [ "$got" = "${cases[$line]}" ] || fail "bash: '$line' offers [$got], expected [${cases[$line]}]"
  done
  for command in build info extract; do
    offered="$(bash_offers "zelvik-album $command --" | sed 's/=$//')"
    for option in $("$program" "$command" --help | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
      grep -qx -- "$option" <<<"$offered" || fail "bash: '$command --' does not offer $option"
    done
  done
  # Files after the options, as for any program.
  work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
  touch "$work/holiday.jpg"
  got="$(cd "$work" && bash_offers "zelvik-album build -o x.gba hol")"
  [ "$got" = "holiday.jpg" ] || fail "bash: no file offered after the options: [$got]"
else
  skip "bash-completion is not installed"
fi

# --- fish ------------------------------------------------------------------------------------
if command -v fish >/dev/null; then
  fish_offers() { fish --no-config -c "source '$dir/zelvik-album.fish'; complete -C '$1'" | cut -f1 | sort; }
  got="$(fish_offers "zelvik-album b")"
  [ "$got" = "build" ] || fail "fish: 'zelvik-album b' offers [$got]"
  got="$(fish_offers "zelvik-album build --shape=")"
  [ "$got" = $'--shape=classic\n--shape=fill\n--shape=fit' ] || fail "fish: '--shape=' offers [$got]"
else
  skip "fish is not installed"
fi

# --- zsh: loads without errors and defines the completion -----------------------------------
if command -v zsh >/dev/null; then
  zsh -n "$dir/_zelvik-album" || fail "zsh: _zelvik-album does not parse"
  out="$(zsh -f -c "fpath=('$dir' \$fpath); autoload -Uz compinit; compinit -u -D; print -r -- \${_comps[zelvik-album]}" 2>&1)"
  [ "$out" = "_zelvik-album" ] || fail "zsh: compinit does not bind zelvik-album to _zelvik-album: [$out]"
else
  skip "zsh is not installed"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the completions offer what they should"
