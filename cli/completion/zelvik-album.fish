# fish completion for zelvik-album: commands, each command's options, their values and files.
set -l commands build info extract help
complete -c zelvik-album -f -n "not __fish_seen_subcommand_from $commands" -a build -d 'build one album from pictures, folders and albums'
complete -c zelvik-album -f -n "not __fish_seen_subcommand_from $commands" -a info -d 'tell what an album holds'
complete -c zelvik-album -f -n "not __fish_seen_subcommand_from $commands" -a extract -d "write an album's pictures as PNG files"
complete -c zelvik-album -f -n "not __fish_seen_subcommand_from $commands" -a help -d "tell a command's options"
complete -c zelvik-album -f -n "__fish_seen_subcommand_from help; and not __fish_seen_subcommand_from build info extract" -a "build info extract"

# Every command
complete -c zelvik-album -n "__fish_seen_subcommand_from $commands" -l viewer -r -F -d 'the viewer program that heads each album'
complete -c zelvik-album -n "__fish_seen_subcommand_from $commands" -s q -l quiet -d 'errors only'
complete -c zelvik-album -n "__fish_seen_subcommand_from $commands" -s v -l verbose -d 'also each step of each conversion'
complete -c zelvik-album -s h -l help -d 'show the help'
complete -c zelvik-album -l version -d 'show the version'

# build
set -l build "__fish_seen_subcommand_from build"
complete -c zelvik-album -n $build -s o -l output -r -F -d 'where the album goes'
complete -c zelvik-album -n $build -l size -x -a '2 4 8 16 32' -d 'cartridge size in megabytes'
complete -c zelvik-album -n $build -l no-rotate -d 'keep portrait pictures upright'
complete -c zelvik-album -n $build -l name -r -d 'the album'\''s name on the handheld'
complete -c zelvik-album -n $build -l no-captions -d 'leave out the album name, dates taken and file names'
complete -c zelvik-album -n $build -l allow-large -d 'take pictures above 8192 pixels'
complete -c zelvik-album -n $build -l files-from -r -F -d 'also take the inputs listed in FILE'
complete -c zelvik-album -n $build -s 0 -l null -d 'the names in --files-from end with NUL'
complete -c zelvik-album -n $build -l shape -x -a 'classic fill fit' -d 'how a picture meets the screen'
complete -c zelvik-album -n $build -l colour -x -a 'truncate nearest' -d 'how colours are rounded'
complete -c zelvik-album -n $build -l dither -d 'spread the colour error (--dither=PERCENT)'
complete -c zelvik-album -n $build -l brighten -d 'lift shadows for the unlit screen'
complete -c zelvik-album -n $build -l colour-managed -d 'turn pictures with an ICC profile into sRGB first (the default)'
complete -c zelvik-album -n $build -l no-colour-managed -d 'ignore the ICC profiles of JPEG, PNG, TIFF and WebP pictures'
complete -c zelvik-album -n $build -l best -d 'the best-looking pictures'
complete -c zelvik-album -n $build -l pad -x -a 'none 128k pow2' -d 'fill the album up to whole blocks'
complete -c zelvik-album -n $build -s j -l jobs -x -d 'convert at most N pictures at once'
complete -c zelvik-album -n "__fish_seen_subcommand_from build info" -l json -d 'the report as JSON on standard output'
complete -c zelvik-album -n "__fish_seen_subcommand_from build extract" -s f -l force -d 'replace what is there'
