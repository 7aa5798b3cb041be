// Owners for FreeImage bitmaps (a library handle of album/base/LibraryHandle.h) and for the library's lifetime.
#pragma once

#include <FreeImage.h>

#include "album/base/LibraryHandle.h"

namespace album {

using FreeImageBitmap = LibraryHandle<FIBITMAP, FreeImage_Unload>;

// Starts FreeImage with its built-in formats only; shuts it down when it goes.
class FreeImageLibrary {
 public:
  FreeImageLibrary() { FreeImage_Initialise(TRUE); }
  ~FreeImageLibrary() { FreeImage_DeInitialise(); }
  FreeImageLibrary(const FreeImageLibrary&) = delete;
  FreeImageLibrary& operator=(const FreeImageLibrary&) = delete;
};

}  // namespace album
