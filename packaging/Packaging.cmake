# The licence as Debian wants it, the package's changelog, and `cpack -G DEB` from the build
# folder. The copyright file is the licence in the machine-readable form, installed with every
# install, so there is one licence text to keep (LICENSE).
set(ZELVIK_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/zelvik-album-builder)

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
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${ZELVIK_DOCDIR})

# Debian's changelog, compressed the way lintian checks it: gzip -n, best compression.
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
  COMMAND ${GZIP} -9nc ${CMAKE_CURRENT_LIST_DIR}/changelog.Debian > ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog.Debian
  VERBATIM)
add_custom_target(debian-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz DESTINATION ${ZELVIK_DOCDIR})

set(CPACK_PACKAGE_NAME zelvik-album-builder)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Zelvik Album Builder authors")
set(CPACK_PACKAGE_CONTACT "The Zelvik Album Builder authors <authors@zelvik.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "photo-album ROM builder for the Game Boy Advance")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://zelvik.example.org/")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries: links open through the desktop, else through the default browser command.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "sensible-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Zelvik Album Builder turns photos, folders of photos and albums built earlier
into one Game Boy Advance photo-album ROM, ready for a flash cartridge or an
emulator. The album starts with an open viewer program that shows a sheet of
thumbnails, each picture full screen and a slideshow.
.
This package holds the desktop window (zelvik-album-builder), the command-line
builder (zelvik-album) and the viewer program.")
include(CPack)
