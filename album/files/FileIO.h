// FreeImage reading through a stdio file of ours, so that only a file opened our way is read.
#pragma once

#include <FreeImage.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace album {

// Counts reads that came back short: the reader asked for bytes past the file's end.
struct ReadFile {
  std::FILE* file = nullptr;
  bool shortRead = false;
  // For a file known to end early: reads past its end give zeros up to here, so that a
  // reader which would spin at the end, or stop with nothing, decodes what there is.
  std::uint64_t padTo = 0;
};

inline unsigned ReadFileRead(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  auto* read = static_cast<ReadFile*>(handle);
  auto got = static_cast<unsigned>(std::fread(buffer, size, count, read->file));
  if (got < count) {
    read->shortRead = true;
    const long at = std::ftell(read->file);
    if (size > 0 && at >= 0 && static_cast<std::uint64_t>(at) < read->padTo) {
      const auto more = static_cast<unsigned>(
          std::min<std::uint64_t>(count - got, (read->padTo - static_cast<std::uint64_t>(at)) / size));
      std::memset(static_cast<unsigned char*>(buffer) + std::size_t{got} * size, 0, std::size_t{more} * size);
      std::fseek(read->file, static_cast<long>(std::size_t{more} * size), SEEK_CUR);
      got += more;
    }
  }
  return got;
}
inline unsigned ReadFileWrite(void*, unsigned, unsigned, fi_handle) { return 0; }
inline int ReadFileSeek(fi_handle handle, long offset, int origin) {
  return std::fseek(static_cast<ReadFile*>(handle)->file, offset, origin);
}
inline long ReadFileTell(fi_handle handle) { return std::ftell(static_cast<ReadFile*>(handle)->file); }

inline FreeImageIO ReadFileIO() { return FreeImageIO{ReadFileRead, ReadFileWrite, ReadFileSeek, ReadFileTell}; }

// A load from the file's start.
inline FIBITMAP* LoadFrom(ReadFile& read, FREE_IMAGE_FORMAT format, int flags) {
  std::rewind(read.file);
  read.shortRead = false;
  FreeImageIO io = ReadFileIO();
  return FreeImage_LoadFromHandle(format, &io, &read, flags);
}

}  // namespace album
