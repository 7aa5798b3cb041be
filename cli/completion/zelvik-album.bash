# bash completion for zelvik-album: commands, each command's options, the values of --shape,
# --colour, --size and --pad, and files. Installed where bash-completion loads it on demand.
_zelvik_album() {
  local cur prev words cword
  _init_completion -s || return

  local commands="build info extract help"
  local common="--viewer= --quiet --verbose --help --version"
  if [[ $cword -eq 1 ]]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  local command=${words[1]} options
  case $command in
    build) options="--output= --size= --no-rotate --name= --no-captions --allow-large --files-from= --null --shape= --colour=
                    --dither --dither= --brighten --colour-managed --no-colour-managed --best --pad= --jobs= --json --force $common" ;;
    info) options="--json $common" ;;
    extract) options="--force $common" ;;
    help)
      [[ $cword -eq 2 ]] && COMPREPLY=($(compgen -W "build info extract" -- "$cur"))
      return
      ;;
    *) return ;;
  esac

  case $prev in
    --size) COMPREPLY=($(compgen -W "2 4 8 16 32" -- "$cur")); return ;;
    --shape) COMPREPLY=($(compgen -W "classic fill fit" -- "$cur")); return ;;
    --colour) COMPREPLY=($(compgen -W "truncate nearest" -- "$cur")); return ;;
    --pad) COMPREPLY=($(compgen -W "none 128k pow2" -- "$cur")); return ;;
    --jobs | -j) return ;;
    --output | -o | --files-from | --viewer) _filedir; return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  _filedir
}
complete -F _zelvik_album zelvik-album
