// The web engine's picture reader: the page has no processes, so pictures are read here, in
// the engine's own worker, with the reader's code (PictureReadHere.h). A picture that traps
// or exhausts the worker's memory ends the worker; the page starts a new one and the picture
// is left out (engine-worker.js), which is what a crashed reader process costs natively.
#include <unistd.h>

#include <cstdio>
#include <new>

#include "album/ModernDecode.h"
#include "album/PictureReadHere.h"
#include "album/PictureReader.h"

namespace album {

namespace {

thread_local std::string* collecting = nullptr;

void CollectMessage(FREE_IMAGE_FORMAT, const char* message) {
  if (!collecting || !message || collecting->find(message) != std::string::npos) return;
  if (!collecting->empty()) *collecting += "; ";
  *collecting += message;
}

std::string TextOf(const char* text) { return std::string(text); }

}  // namespace

// The worker's heap is the limit: the module cannot grow past its maximum memory.
ReaderLimits LimitsFor(std::int64_t, std::uintmax_t) { return {}; }

std::filesystem::path PictureReaderProgram() { return {}; }

ReaderUsage RunningReadersUsage() { return {}; }

ReaderResult RunPictureReader(int fd, const ReaderRequest& request) {
  ReaderResult result;
  const int own = ::dup(fd);
  std::FILE* file = own >= 0 ? ::fdopen(own, "rb") : nullptr;
  if (!file) {
    if (own >= 0) ::close(own);
    result.verdict = ReaderVerdict::NoResources;
    result.problem = "the picture could not be opened";
    return result;
  }
  ReadFile read{file};
  ReaderReply reply;
  std::string messages;
  collecting = &messages;
  FreeImage_SetOutputMessage(CollectMessage);
  const bool picture = request.mode == ReaderMode::Picture;
  const bool header = !picture && !IsModernFormat(request.format) &&
                      FreeImage_FIFSupportsNoPixels(static_cast<FREE_IMAGE_FORMAT>(request.format));
  FreeImageBitmap bitmap;
  bool outOfMemory = false;
  try {
    bitmap = DecodeOne(read, request.format, request.flags, header, reply, messages);
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  const bool endedEarly = bitmap && read.shortRead && ReadsExactly(request.format, file);
  std::fclose(file);
  collecting = nullptr;
  result.notes = TextOf(reply.notes);
  result.damage = messages;
  if (outOfMemory) {
    result.verdict = ReaderVerdict::TooLarge;
  } else if (reply.answer == ReaderAnswer::NotReadableHere) {
    result.verdict = ReaderVerdict::NotReadableHere;
  } else if (!bitmap) {
    result.verdict = ReaderVerdict::Unreadable;
  } else {
    result.width = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap.get()));
    result.height = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap.get()));
    result.bpp = static_cast<std::int32_t>(FreeImage_GetBPP(bitmap.get()));
    result.endedEarly = endedEarly;
    if (picture) result.bitmap = LayOverBlack(std::move(bitmap));
    result.verdict = ReaderVerdict::Read;
  }
  return result;
}

}  // namespace album
