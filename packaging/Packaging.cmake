# `cpack -G DEB` from the build folder makes one package a part, so the command line comes
# without Qt:
#   zelvik-album          the command line, its manual page and shell completions (component cli)
#   zelvik-album-builder  the window, its menu entry, metadata and icons (component builder)
#   zelvik-album-viewer   viewer.bin, the same for every architecture (component viewer)
# Each package carries the copyright file (LICENSE in the machine-readable form, so there is one
# licence text to keep) and Debian's changelog in its own doc folder, as Debian wants.

set(ZELVIK_PACKAGE_cli zelvik-album)
set(ZELVIK_PACKAGE_builder zelvik-album-builder)
set(ZELVIK_PACKAGE_viewer zelvik-album-viewer)
set(ZELVIK_COMPONENTS cli)
if(TARGET zelvik-album-builder)
  list(APPEND ZELVIK_COMPONENTS builder)
endif()
if(TARGET viewer)
  list(APPEND ZELVIK_COMPONENTS viewer)
endif()

# The copyright file's licence paragraph: the text of LICENSE below its two heading lines,
# each line indented by one space and an empty line written as " .".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
list(SUBLIST licence_lines 2 -1 licence_lines)
set(ZELVIK_LICENSE_BODY "")
foreach(line IN LISTS licence_lines)
  if(line STREQUAL "")
    string(APPEND ZELVIK_LICENSE_BODY " .\n")
  else()
    string(APPEND ZELVIK_LICENSE_BODY " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" ZELVIK_LICENSE_BODY "${ZELVIK_LICENSE_BODY}")
string(STRIP "${ZELVIK_LICENSE_BODY}" ZELVIK_LICENSE_BODY)
set(ZELVIK_LICENSE_BODY " ${ZELVIK_LICENSE_BODY}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)

# zelvik_compressed_doc(TARGET SOURCE): SOURCE as packaging/NAME.gz, compressed the way
# Debian keeps documentation and lintian checks it: gzip -n (the same bytes every time), best
# compression.
function(zelvik_compressed_doc target source)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/packaging/${name}.gz
    COMMAND ${GZIP} -9nc ${source} > ${PROJECT_BINARY_DIR}/packaging/${name}.gz
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
endfunction()

# Debian's changelog.
zelvik_compressed_doc(debian-changelog ${CMAKE_CURRENT_LIST_DIR}/changelog.Debian)

# The build's status texts are the design's own, spelling included; both programs carry them.
foreach(component cli builder)
  set(program ${ZELVIK_PACKAGE_${component}})
  set(zelvik_status_spelling_${component}
      "# \"Transfering Pictures\" and \"Transfering Thumbs\" are the build's status texts as the window\n"
      "# has always shown them, and stay as they are.\n"
      "${program}: spelling-error-in-binary Transfering Transferring [usr/bin/${program}]\n")
endforeach()
# lintian's overrides, each with its reason. Not uploaded to Debian, no package has a
# request-for-package bug for its changelog to close.
set(ZELVIK_LINTIAN_OVERRIDES_cli
    "# The picture reader is built with _FORTIFY_SOURCE=2, but most of its calls of memcpy, memmove,\n"
    "# memset and fread have a destination whose size the compiler cannot know (mapped memory files,\n"
    "# buffers FreeImage passes it, vectors), so they stay unchecked calls.\n"
    "zelvik-album: hardening-no-fortify-functions [usr/${ZELVIK_READERDIR}/zelvik-decode]\n"
    ${zelvik_status_spelling_cli})
set(ZELVIK_LINTIAN_OVERRIDES_builder ${zelvik_status_spelling_builder})
foreach(component ${ZELVIK_COMPONENTS})
  set(package ${ZELVIK_PACKAGE_${component}})
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  file(WRITE ${PROJECT_BINARY_DIR}/packaging/lintian/${package}
       "# Not uploaded to Debian: there is no bug asking for the package for the changelog to close.\n"
       "${package}: initial-upload-closes-no-bugs\n" ${ZELVIK_LINTIAN_OVERRIDES_${component}})
  install(FILES ${PROJECT_BINARY_DIR}/packaging/lintian/${package}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${component})
endforeach()
# The README is the manual beyond the manual pages, and the address --help gives by default;
# compressed as Debian wants documentation above 4 KB.
zelvik_compressed_doc(readme-gz ${PROJECT_SOURCE_DIR}/README.md)
install(FILES ${PROJECT_BINARY_DIR}/packaging/README.md.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelvik-album
        COMPONENT cli)

set(CPACK_PACKAGE_NAME zelvik-album-builder)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Zelvik Album Builder authors")
set(CPACK_PACKAGE_CONTACT "The Zelvik Album Builder authors <authors@zelvik.example.org>")
# No CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPackDeb would put it before each package's own
# synopsis, the first line of its description. No Homepage until the project has one.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL ${ZELVIK_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# The handheld's logo bytes have no licence (packaging/copyright.in says why they are
# carried): the viewer, which holds them, is in non-free; the two programs, free and holding
# only a digest of them, need it, and so are in contrib.
set(CPACK_DEBIAN_PACKAGE_SECTION contrib/graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SOURCE zelvik-album-builder)
set(zelvik_same_version "(= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")

set(zelvik_about
"Zelvik Album Builder turns photos, folders of photos and albums built earlier
into one Game Boy Advance photo-album ROM, ready for a flash cartridge or an
emulator. The album starts with an open viewer program that shows a sheet of
thumbnails, each picture full screen and a slideshow.
.")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME zelvik-album)
set(CPACK_DEBIAN_CLI_FILE_NAME DEB-DEFAULT)
# Building an album needs the viewer that heads it.
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "zelvik-album-viewer ${zelvik_same_version}")
set(CPACK_COMPONENT_CLI_DESCRIPTION
"Game Boy Advance photo-album ROM builder - command line
${zelvik_about}
This package holds the command-line builder, zelvik-album, with its manual page
and completions for bash, zsh and fish. It needs no graphical desktop.")

set(CPACK_DEBIAN_BUILDER_PACKAGE_NAME zelvik-album-builder)
set(CPACK_DEBIAN_BUILDER_FILE_NAME DEB-DEFAULT)
# Links open through the desktop, else through the default browser command.
set(CPACK_DEBIAN_BUILDER_PACKAGE_DEPENDS
    "zelvik-album ${zelvik_same_version}, zelvik-album-viewer ${zelvik_same_version}, sensible-utils")
set(CPACK_DEBIAN_BUILDER_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_COMPONENT_BUILDER_DESCRIPTION
"Game Boy Advance photo-album ROM builder - desktop window
${zelvik_about}
This package holds the desktop window, zelvik-album-builder, with its menu
entry, metadata and icons.")

set(CPACK_DEBIAN_VIEWER_PACKAGE_NAME zelvik-album-viewer)
set(CPACK_DEBIAN_VIEWER_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_VIEWER_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_VIEWER_PACKAGE_SHLIBDEPS OFF)
# A program for another machine, as Debian files emulator data and firmware.
set(CPACK_DEBIAN_VIEWER_PACKAGE_SECTION non-free/otherosfs)
# viewer.bin links memset from newlib and the division of libgcc: Built-Using names their
# source packages at the versions built with. CPackDeb writes no such field of its own, so it
# follows the Source field on its own line.
if(TARGET viewer)
  execute_process(COMMAND dpkg-query -W [[-f=${source:Package} (= ${source:Version})]]
                          libnewlib-arm-none-eabi gcc-arm-none-eabi
                  OUTPUT_VARIABLE built_using RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-query could not tell the versions of newlib and gcc-arm-none-eabi for Built-Using")
  endif()
  string(REPLACE ")" "), " built_using "${built_using}")
  string(REGEX REPLACE ", $" "" built_using "${built_using}")
  set(CPACK_DEBIAN_VIEWER_PACKAGE_SOURCE "zelvik-album-builder\nBuilt-Using: ${built_using}")
endif()
set(CPACK_COMPONENT_VIEWER_DESCRIPTION
"Game Boy Advance photo-album ROM builder - handheld viewer
${zelvik_about}
This package holds viewer.bin, the viewer program for the handheld that heads
every album zelvik-album and zelvik-album-builder write.")

# Reproducible packages: cpack takes its times from SOURCE_DATE_EPOCH, by default the
# changelog's latest entry (ZELVIK_CHANGELOG_EPOCH), and no file in a package is newer than that.
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake.in ${PROJECT_BINARY_DIR}/packaging/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/CPackProjectConfig.cmake)
# First the programs lose what dh_strip takes out too, then every file gets the source's time.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripLikeDebian.cmake ${CMAKE_CURRENT_LIST_DIR}/ClampTimes.cmake)

if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "The packages install under /usr, but the programs name ${ZELVIK_PROJECT_URL} "
                 "as their home: configure with -DCMAKE_INSTALL_PREFIX=/usr before cpack")
endif()
include(CPack)
