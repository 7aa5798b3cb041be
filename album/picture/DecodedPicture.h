// A picture as decoded: its pixels upright in a FreeImage bitmap, where they live, and what the
// decoder said of the file.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "album/base/FreeImageBitmap.h"
#include "album/base/MemoryBudget.h"
#include "album/picture/PictureHeader.h"

namespace album {

// The mapping the pixels of a picture read by the reader live in, and the memory they hold in
// the decoders' budget; unmapped and given back when it goes.
class MappedPixels {
 public:
  MappedPixels() = default;
  // inUse: held while the pixels are, so that their reader knows when it may write their file again.
  MappedPixels(void* address, std::size_t size, MemoryBudget::Reservation reservation,
               std::shared_ptr<const void> inUse)
      : inUse_(std::move(inUse)), reservation_(std::move(reservation)), address_(address), size_(size) {}
  MappedPixels(MappedPixels&& other) noexcept
      : inUse_(std::move(other.inUse_)),
        reservation_(std::move(other.reservation_)),
        address_(std::exchange(other.address_, nullptr)),
        size_(std::exchange(other.size_, 0)) {}
  MappedPixels& operator=(MappedPixels&& other) noexcept {
    if (this != &other) {
      Unmap();
      inUse_ = std::move(other.inUse_);
      reservation_ = std::move(other.reservation_);
      address_ = std::exchange(other.address_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~MappedPixels() { Unmap(); }
  MappedPixels(const MappedPixels&) = delete;
  MappedPixels& operator=(const MappedPixels&) = delete;

 private:
  void Unmap() {
    if (address_) ::munmap(address_, size_);
    address_ = nullptr;
    reservation_.Release();
    inUse_.reset();
  }
  std::shared_ptr<const void> inUse_;
  MemoryBudget::Reservation reservation_;
  void* address_ = nullptr;
  std::size_t size_ = 0;
};

struct DecodedPicture {
  PictureFileStatus status = PictureFileStatus::NotARegularFile;
  // Where the bitmap's pixels live (the reader's memory file, mapped): the bitmap does not own
  // them, so it is used while this picture lives; FreeImage_Clone makes one to keep.
  MappedPixels pixels;
  FreeImageBitmap bitmap;  // upright; laid over black (then 24 bits) where it is transparent;
                           // smaller than width x height when a reduced decode was asked for
  std::int32_t width = 0;  // of the upright picture as the file holds it
  std::int32_t height = 0;
  std::int32_t bpp = 0;     // as decoded, before being laid over black
  std::string damage;       // what the decoder found wrong in the file; on success the file is damaged
  bool endedEarly = false;  // the file ends before its header says: damaged
  // What the decoder's libraries said of a file that reads well; what was left aside without
  // harm (an unusable colour profile).
  std::string notes;
  // Why it was not read, for a person (ReaderFailed, OutOfResources, ReaderMissing,
  // NotReadableHere), as in PictureHeader.
  std::string reason;

  bool ok() const { return status == PictureFileStatus::Read; }
  bool damaged() const { return ok() && (!damage.empty() || endedEarly); }
};

}  // namespace album
