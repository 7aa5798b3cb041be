// The owner of a C library's handle: LibraryHandle<heif_context, heif_context_free> gives the
// context back to its library when it goes, as std::unique_ptr does for what new made.
#pragma once

#include <memory>

namespace album {

// Calls the library's own clean-up; what it returns, where it returns anything, is of no use
// at that point.
template <auto Release>
struct LibraryRelease {
  template <class Handle>
  void operator()(Handle* handle) const noexcept {
    static_cast<void>(Release(handle));
  }
};

template <class Handle, auto Release>
using LibraryHandle = std::unique_ptr<Handle, LibraryRelease<Release>>;

}  // namespace album
