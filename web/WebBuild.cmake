# The web engine's build, included by the top CMakeLists.txt with ZELVIK_WEB: the same album/,
# picturelist/ and cli/ sources as the native programs, linked into one emscripten module
# with the libraries scripts/build-web-deps.sh builds from Debian's sources.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "ZELVIK_WEB needs emscripten's toolchain: emcmake cmake -DZELVIK_WEB=ON ...")
endif()
set(ZELVIK_WEB_DEPS "" CACHE PATH "The prefix scripts/build-web-deps.sh printed")
if(NOT EXISTS "${ZELVIK_WEB_DEPS}/lib/libfreeimage.a")
  message(FATAL_ERROR "ZELVIK_WEB_DEPS must name the prefix of scripts/build-web-deps.sh (no libfreeimage.a in '${ZELVIK_WEB_DEPS}')")
endif()
set(ZELVIK_WEB_VIEWER "" CACHE FILEPATH "The viewer.bin the albums of the web edition carry (the native build's)")

# Every object with the same threads and exceptions as the libraries: one compiled without
# -pthread links silently and turns exceptions into traps.
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions)
# What the engine includes from Linux that emscripten lacks.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/web/compat)
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/web/compat/ForOverwrite.h>")

add_library(FreeImage::FreeImage STATIC IMPORTED)
set_target_properties(FreeImage::FreeImage PROPERTIES
  IMPORTED_LOCATION "${ZELVIK_WEB_DEPS}/lib/libfreeimage.a"
  INTERFACE_INCLUDE_DIRECTORIES "${ZELVIK_WEB_DEPS}/include")
add_library(ZelvikWeb::Libraries INTERFACE IMPORTED)
set(ZELVIK_WEB_LIBRARY_NAMES heif de265 dav1d jxl_dec jxl_threads hwy brotlidec brotlicommon lcms2 tiff webpdemux webpmux
    webp png16 jpeg Imath-3_1 z)
# FreeImage's OpenEXR, JPEG 2000, camera raw and JPEG XR plugins.
list(APPEND ZELVIK_WEB_LIBRARY_NAMES OpenEXR-3_1 OpenEXRCore-3_1 IlmThread-3_1 Iex-3_1 openjp2 raw jxrglue jpegxr)
set(ZELVIK_WEB_LIBRARY_FILES)
foreach(name IN LISTS ZELVIK_WEB_LIBRARY_NAMES)
  set(found "")
  foreach(candidate "lib${name}.a" "lib${name}_static.a")
    if(NOT found AND EXISTS "${ZELVIK_WEB_DEPS}/lib/${candidate}")
      set(found "${ZELVIK_WEB_DEPS}/lib/${candidate}")
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "No lib${name}.a in '${ZELVIK_WEB_DEPS}/lib': build the libraries again with scripts/build-web-deps.sh")
  endif()
  list(APPEND ZELVIK_WEB_LIBRARY_FILES "${found}")
endforeach()
set_target_properties(ZelvikWeb::Libraries PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${ZELVIK_WEB_DEPS}/include"
  INTERFACE_LINK_LIBRARIES "${ZELVIK_WEB_LIBRARY_FILES}")
set_property(TARGET FreeImage::FreeImage PROPERTY INTERFACE_LINK_LIBRARIES ZelvikWeb::Libraries)

# nlohmann/json is header only: Debian's headers, without the rest of /usr/include.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/web-include)
file(CREATE_LINK /usr/include/nlohmann ${PROJECT_BINARY_DIR}/web-include/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${PROJECT_BINARY_DIR}/web-include)
file(WRITE ${PROJECT_BINARY_DIR}/web-include/nlohmann_jsonConfig.cmake "# the target is made by web/WebBuild.cmake\n")
file(WRITE ${PROJECT_BINARY_DIR}/web-include/nlohmann_jsonConfigVersion.cmake
     "set(PACKAGE_VERSION 3.11.2)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
set(nlohmann_json_DIR ${PROJECT_BINARY_DIR}/web-include CACHE PATH "" FORCE)

set(ZELVIK_COPYRIGHT_YEARS 2026)
set(ZELVIK_PROJECT_URL "https://localhost/" CACHE STRING "The project's home and bug-report address that the programs show")
set(ZELVIK_DATA_FROM_BIN .)
set(ZELVIK_READER_FROM_BIN .)
include(GNUInstallDirs)

add_subdirectory(album)
add_subdirectory(picturelist)
add_subdirectory(cli)
add_subdirectory(web)
