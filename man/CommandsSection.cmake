# Writes a help2man include file with one section per command of zelvik-album, taken from
# `zelvik-album COMMAND --help`:  cmake -DPROGRAM=... -DOUTPUT=... -P CommandsSection.cmake
set(text "")
foreach(command build info extract)
  execute_process(COMMAND ${PROGRAM} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${command} --help failed (${status})")
  endif()
  # Where to report bugs is said once, at the end of the page.
  string(REGEX REPLACE "\nReport bugs to:.*$" "" help "${help}")
  # roff: a line starting with a dot or a quote would be read as a request; backslashes escape.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(TOUPPER "${command}" title)
  string(APPEND text "[COMMAND ${title}]\n.nf\n${help}.fi\n\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
