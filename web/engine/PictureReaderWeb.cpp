// The web engine's picture reader: the page has no processes, so pictures are read here, in
// the engine's own worker, with the reader's code (PictureReadHere.h). A picture that traps
// or exhausts the worker's memory ends the worker; the page starts a new one and the picture
// is left out (engine-worker.js), which is what a crashed reader process costs natively.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "album/decode/PictureReader.h"
#include "album/reader/PictureReadHere.h"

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

bool PictureReaderAvailable() { return true; }

ReaderUsage RunningReadersUsage() { return {}; }

ReaderResult RunPictureReader(int fd, const ReaderRequest& request) {
  ReaderResult result;
  const int own = ::dup(fd);
  std::FILE* file = own >= 0 ? ::fdopen(own, "rb") : nullptr;
  if (!file) {
    if (own >= 0) ::close(own);
    result.status = PictureFileStatus::OutOfResources;
    result.reason = "the picture could not be opened";
    return result;
  }
  ReaderOrder order;
  order.mode = static_cast<std::int32_t>(request.mode);
  order.format = request.format;
  order.loadFlags = request.loadFlags;
  order.threads = request.threads;
  order.mostPixels = static_cast<std::uint64_t>(std::max<std::int64_t>(request.mostPixels, 0));
  order.largeSide = request.largeSide;
  order.allowLarge = request.allowLarge ? 1 : 0;
  order.sizeKnown = request.sizeKnown ? 1 : 0;
  std::string messages;
  collecting = &messages;
  FreeImage_SetOutputMessage(CollectMessage);
  PictureReadHere read = ReadPictureHere(file, order, messages);
  std::fclose(file);
  collecting = nullptr;
  const ReaderReply& reply = read.reply;
  // The worker's memory is the picture's limit: running out of it is TooLargeToDecode as it stands.
  result.status = reply.status;
  result.reason = TextOf(reply.reason);
  result.damage = messages;
  result.notes = TextOf(reply.notes);
  result.width = reply.width;
  result.height = reply.height;
  if (result.status == PictureFileStatus::Read) {
    result.bpp = reply.decodedBpp;
    result.endedEarly = reply.endedEarly != 0;
    if (request.mode == ReaderMode::Picture) result.bitmap = LayOverBlack(std::move(read.bitmap));
  }
  return result;
}

}  // namespace album
