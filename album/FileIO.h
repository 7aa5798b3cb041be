// FreeImage reading through a stdio file of ours, so that only a file opened our way is read.
#pragma once

#include <FreeImage.h>

#include <cstdio>

namespace album {

// Counts reads that came back short: the reader asked for bytes past the file's end.
struct ReadFile {
  std::FILE* file = nullptr;
  bool shortRead = false;
};

inline unsigned ReadFileRead(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  auto* read = static_cast<ReadFile*>(handle);
  const auto got = static_cast<unsigned>(std::fread(buffer, size, count, read->file));
  if (got < count) read->shortRead = true;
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
