# Writes a help2man include file with one section per command of zelvik-album, taken from
# `zelvik-album COMMAND --help`:  cmake -DPROGRAM=... -DOUTPUT=... -P CommandsSection.cmake
# The help is made into filled paragraphs and one tagged paragraph an option, so the page
# fits whatever width man shows it at.

# roff: backslashes escaped, every '-' a minus (options, file names: never a place to break),
# a line starting with a dot or a quote kept from being read as a request.
function(roff_text out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(text "")
foreach(command build info extract)
  execute_process(COMMAND ${PROGRAM} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${command} --help failed (${status})")
  endif()
  string(TOUPPER "${command}" title)
  string(APPEND text "[COMMAND ${title}]\n")
  # The lines, with empty ones kept as paragraph breaks (a list drops empty items).
  # (Semicolons would split the list: held as a mark until the end.)
  string(REPLACE ";" "@SEMICOLON@" help "${help}")
  string(REPLACE "\n\n" "\n.\n" help "${help}")
  string(REPLACE "\n" ";" lines "${help}")
  set(part usage)  # usage, description, options, footer
  set(entry "")
  foreach(line IN LISTS lines)
    if(part STREQUAL usage)
      string(REGEX REPLACE "^Usage: " "" line "${line}")
      roff_text(line "${line}")
      string(APPEND text ".B ${line}\n.PP\n")
      set(part description)
    elseif(part STREQUAL description)
      if(line STREQUAL "Options:")
        set(part options)
      elseif(line STREQUAL ".")
        string(APPEND text ".PP\n")
      else()
        roff_text(line "${line}")
        string(APPEND text "${line}\n")
      endif()
    elseif(part STREQUAL options)
      if(line STREQUAL ".")
        set(part footer)  # the documentation line, said once for the whole page
      elseif(line MATCHES "^  (-[^ ], --[^ ]+)  +(.*)$|^      (--[^ ]+)  +(.*)$")
        # A new option: its names (with a letter or without), then its text.
        roff_text(names "${CMAKE_MATCH_1}${CMAKE_MATCH_3}")
        roff_text(words "${CMAKE_MATCH_2}${CMAKE_MATCH_4}")
        string(APPEND text ".TP\n.B ${names}\n${words}\n")
      else()
        string(STRIP "${line}" line)
        roff_text(line "${line}")
        string(APPEND text "${line}\n")
      endif()
    endif()
  endforeach()
  string(APPEND text "\n")
endforeach()
string(REPLACE "@SEMICOLON@" ";" text "${text}")
file(WRITE ${OUTPUT} "${text}")
