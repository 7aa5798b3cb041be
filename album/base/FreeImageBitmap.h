// Owners for FreeImage bitmaps and for the library's lifetime.
#pragma once

#include <FreeImage.h>

#include <memory>

namespace album {

struct FreeImageUnloader {
  void operator()(FIBITMAP* bitmap) const noexcept { FreeImage_Unload(bitmap); }
};
using FreeImageBitmap = std::unique_ptr<FIBITMAP, FreeImageUnloader>;

// Starts FreeImage with its built-in formats only; shuts it down when it goes.
class FreeImageLibrary {
 public:
  FreeImageLibrary() { FreeImage_Initialise(TRUE); }
  ~FreeImageLibrary() { FreeImage_DeInitialise(); }
  FreeImageLibrary(const FreeImageLibrary&) = delete;
  FreeImageLibrary& operator=(const FreeImageLibrary&) = delete;
};

}  // namespace album
