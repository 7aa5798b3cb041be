// FreeImage's readers run in a process of their own, the picture reader (zelvik-decode), with
// limits on its memory and CPU time for each picture and a watchdog on its wall time: a reader
// that crashes, spins or allocates what a damaged header claims costs that one picture, not
// the program. Readers are kept in one pool of this process, taken by whichever thread has a
// picture to read and given back for the next (starting one costs more than decoding a small
// picture); a reader that failed, read a damaged file or kept memory is replaced.
// The reader writes the decoded pixels into a memory file that this process maps, only the
// bytes the pixels take: they are not copied on their way back.
// What a reader may use is reserved first from the decoders' one memory budget (MemoryBudget.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "album/base/FreeImageBitmap.h"
#include "album/picture/DecodedPicture.h"
#include "album/readerlink/PictureReaderReply.h"

namespace album {

struct ReaderLimits {
  std::uint64_t memoryBytes = 0;
  std::uint32_t cpuSeconds = 0;
};

// Limits for a picture claiming this many pixels (0: unknown) in a file of fileBytes: room for
// the decoded picture a few times over, and CPU time in proportion.
ReaderLimits LimitsFor(std::int64_t claimedPixels, std::uintmax_t fileBytes);

// What the reader made of the picture. Of the statuses, it gives Read, Unreadable, TooLarge
// (wider or higher than a large picture and not allowed: the size in the result),
// TooLargeToDecode (it needed more memory than the picture's limit, or the picture has more
// pixels than any is decoded with), ReaderFailed (it crashed, ran out of time or handed back
// nonsense), OutOfResources (this process lacks what it takes to run the reader, or read the
// picture), NotReadableHere and ReaderMissing (the reader program is nowhere the programs know).
struct ReaderResult {
  PictureFileStatus status = PictureFileStatus::ReaderFailed;
  std::string reason;  // why it was not read, for a person (as in DecodedPicture.h)
  std::int32_t width = 0, height = 0;
  std::int32_t bpp = 0;     // as decoded, before being laid over black
  bool endedEarly = false;  // the file ends before its reader was done
  std::string damage;       // what the reader said went wrong in the file
  std::string notes;        // what the reader said about a file that is fine
  MappedPixels pixels;      // Picture: where the bitmap's pixels are; the bitmap must go first
  FreeImageBitmap bitmap;
};

struct ReaderRequest {
  ReaderMode mode = ReaderMode::Picture;
  std::int32_t format = -1;    // an id of the table of formats (PictureFormats.h)
  std::int32_t loadFlags = 0;  // FreeImage's load flags, for the formats it decodes
  unsigned threads = 1;        // how many threads libheif and libjxl may use within the picture
  ReaderLimits limits;
  // Picture: no picture of more pixels is kept, and a side above largeSide only when allowed.
  std::int64_t mostPixels = 0;  // 0: any
  std::int32_t largeSide = 0;   // 0: any
  bool allowLarge = true;
  bool sizeKnown = false;  // the program read the size from the header already
};

// Reads the picture in the open regular file fd (read from its start) in the reader process.
[[nodiscard]] ReaderResult RunPictureReader(int fd, const ReaderRequest& request);

// What the readers still running have used so far (those that ended count among this
// process's children in getrusage), for benchmarks.
// Whether pictures can be read at all: the reader program is where the programs know it is
// (where pictures are read in this process, always).
bool PictureReaderAvailable();

struct ReaderUsage {
  double cpuSeconds = 0;
  long peakKilobytes = 0;  // the largest of them
};
ReaderUsage RunningReadersUsage();

}  // namespace album
