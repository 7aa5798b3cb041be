# The folder check on a small tree of its own: a folder that includes from one it does not
# depend on, and a header internal to its folder included from outside it, are both named.
#   cmake -DCHECK=album/CheckAlbumFolders.cmake -DWORK=DIR -P check_album_folders.cmake
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/album/low/Low.h "#pragma once\n#include \"album/high/High.h\"\n")
file(WRITE ${WORK}/album/high/High.h "#pragma once\n#include \"album/low/Low.h\"\n#include \"album/high/Kernel.h\"\n")
file(WRITE ${WORK}/album/high/Kernel.h "// Internal to album/high/: its loops.\n#pragma once\n")
file(WRITE ${WORK}/cli/Use.cpp "#include \"album/high/High.h\"\n#include \"album/high/Kernel.h\"\n")
file(WRITE ${WORK}/table.cmake "set(ZELVIK_ALBUM_FOLDERS low high)\nset(ZELVIK_ALBUM_DEPENDS_low)\nset(ZELVIK_ALBUM_DEPENDS_high low)\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DZELVIK_SOURCE_DIR=${WORK} -DZELVIK_ALBUM_FOLDER_TABLE=${WORK}/table.cmake
                        -P ${CHECK}
                RESULT_VARIABLE failed ERROR_VARIABLE said)
set(expected "album/low/Low.h: #include \"album/high/High.h\" \\(album/low does not depend on album/high\\)"
             "cli/Use.cpp: #include \"album/high/Kernel.h\" \\(internal to album/high\\)")
if(NOT failed)
  message(FATAL_ERROR "the check passed a tree with crossing includes")
endif()
foreach(line IN LISTS expected)
  if(NOT said MATCHES "${line}")
    message(FATAL_ERROR "the check did not name: ${line}\nit said: ${said}")
  endif()
endforeach()
if(said MATCHES "album/high/High.h: ")
  message(FATAL_ERROR "the check named an include the folders allow:\n${said}")
endif()
