# Run by cpack after it has installed (and stripped) the packages' files and before it packs
# them: the programs lose their .comment and .note sections as dh_strip takes them out, so
# the compiler's version strings go the way Debian's own packages lose them.
find_program(STRIP strip REQUIRED)
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND "${STRIP}" --remove-section=.comment --remove-section=.note "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not strip ${file}")
  endif()
endforeach()
