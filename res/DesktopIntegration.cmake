# The menu entry, its metadata and the icons, installed the freedesktop way. They start the
# window, which needs the viewer: without either there is nothing for the menu to start.
if(NOT (TARGET zelvik-album-builder AND TARGET viewer))
  return()
endif()

# The types the window opens: the pictures FreeImage reads, HEIC/HEIF, AVIF and JPEG XL, albums
# and folders. One list for
# the menu entry and the metadata.
set(ZELVIK_MIME_TYPE_LIST
  image/bmp image/gif image/jpeg image/png image/tiff image/webp image/jp2 image/vnd.ms-photo
  image/vnd.microsoft.icon image/vnd.adobe.photoshop image/vnd.radiance image/vnd.wap.wbmp
  image/vnd.zbrush.pcx image/x-tga image/x-portable-anymap image/x-portable-bitmap
  image/x-portable-graymap image/x-portable-pixmap image/x-portable-floatmap image/x-xbitmap
  image/x-xpixmap image/x-cmu-raster image/x-sgi image/x-exr image/x-dds image/x-iff image/x-ilbm
  image/x-jng image/x-pict image/x-photo-cd image/x-koala image/x-dcraw image/x-adobe-dng
  image/x-canon-cr2 image/x-canon-crw image/x-nikon-nef image/x-sony-arw image/x-olympus-orf
  image/x-panasonic-rw2 image/x-pentax-pef image/x-fuji-raf
  image/heic image/heif image/avif image/jxl
  application/x-gba-rom inode/directory)
list(JOIN ZELVIK_MIME_TYPE_LIST ";" ZELVIK_MIME_TYPES)
string(APPEND ZELVIK_MIME_TYPES ";")  # the entry's lists end with one
set(ZELVIK_MEDIATYPES_XML "")
foreach(type ${ZELVIK_MIME_TYPE_LIST})
  if(NOT type STREQUAL "inode/directory")  # not a media type
    string(APPEND ZELVIK_MEDIATYPES_XML "    <mediatype>${type}</mediatype>\n")
  endif()
endforeach()
string(STRIP "${ZELVIK_MEDIATYPES_XML}" ZELVIK_MEDIATYPES_XML)
set(ZELVIK_MEDIATYPES_XML "    ${ZELVIK_MEDIATYPES_XML}")

set(ZELVIK_APP_ID org.example.zelvik.albumbuilder)
configure_file(${PROJECT_SOURCE_DIR}/res/zelvik-album-builder.desktop.in
               ${PROJECT_BINARY_DIR}/res/zelvik-album-builder.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/res/${ZELVIK_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/res/${ZELVIK_APP_ID}.metainfo.xml @ONLY)

install(FILES ${PROJECT_BINARY_DIR}/res/zelvik-album-builder.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT builder)
install(FILES ${PROJECT_BINARY_DIR}/res/${ZELVIK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT builder)
install(FILES ${PROJECT_SOURCE_DIR}/res/artwork/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME zelvik-album-builder.svg COMPONENT builder)
foreach(size ${ZELVIK_ICON_SIZES})
  install(FILES ${ZELVIK_ARTWORK_OUT}/icon-128-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zelvik-album-builder.png COMPONENT builder)
endforeach()
