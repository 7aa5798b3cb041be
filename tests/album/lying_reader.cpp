// A picture reader that lies, for the tests: whatever it is sent, it answers a 16 x 16 picture
// of 24 bits and hands its pixels back in a memory file of $ZELVIK_LYING_FILE_BYTES bytes (a
// sparse file of gigabytes, or one too short), the pixels' bytes all 0x5A. With
// $ZELVIK_LYING_STATUS it answers that number as the picture's status instead.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "album/readerlink/DescriptorPassing.h"
#include "album/readerlink/PictureReaderReply.h"

int main() {
  const char* bytes = std::getenv("ZELVIK_LYING_FILE_BYTES");
  const auto fileBytes = static_cast<off_t>(bytes ? std::strtoull(bytes, nullptr, 10) : 4096);
  const char* status = std::getenv("ZELVIK_LYING_STATUS");
  for (;;) {
    album::ReaderOrder order;
    int fds[album::kReaderOrderFds] = {-1, -1, -1};
    bool received = false;
    if (album::ReceiveWithDescriptors(album::kReaderSocketFd, &order, sizeof order, fds, received) !=
            static_cast<ssize_t>(sizeof order) ||
        !received)
      return 0;
    album::ReaderReply reply;
    reply.status = status ? static_cast<album::PictureFileStatus>(std::atoi(status)) : album::PictureFileStatus::Read;
    reply.width = reply.height = 16;
    reply.decodedBpp = reply.bpp = 24;
    reply.imageType = 1;  // FIT_BITMAP
    reply.pitch = 48;
    reply.redMask = 0xFF0000;
    reply.greenMask = 0xFF00;
    reply.blueMask = 0xFF;
    reply.pixelBytes = 48 * 16;
    reply.pixelsInOwnFile = 1;
    const int pixels = ::memfd_create("lying-pixels", MFD_ALLOW_SEALING);
    if (pixels < 0 || ::ftruncate(pixels, fileBytes) != 0) return 1;
    const std::vector<char> fill(std::min<std::size_t>(reply.pixelBytes, static_cast<std::size_t>(fileBytes)), 0x5A);
    if (::pwrite(pixels, fill.data(), fill.size(), 0) != static_cast<ssize_t>(fill.size())) return 1;
    if (::pwrite(fds[1], &reply, sizeof reply, 0) != static_cast<ssize_t>(sizeof reply)) return 1;
    for (const int fd : fds) ::close(fd);
    const char done = album::kReaderStays;
    const int handed[1] = {pixels};
    if (album::SendWithDescriptors(album::kReaderSocketFd, &done, 1, handed) != 1) return 0;
    ::close(pixels);
  }
}
