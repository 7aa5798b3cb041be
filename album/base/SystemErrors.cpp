#include "album/base/SystemErrors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace album {

namespace {

// Whole texts in the program's read-only data (built in place, their pieces would show in its
// strings as words cut short).
constexpr struct {
  int error;
  ErrorFrom from;  // AnyCall: from whatever call
  const char* text;
} kExhausted[] = {
    {ENOMEM, ErrorFrom::AnyCall, "not enough memory"},
    {EMFILE, ErrorFrom::AnyCall, "too many open files for this program"},
    {ENFILE, ErrorFrom::AnyCall, "too many open files on the system"},
    {EAGAIN, ErrorFrom::StartingProcess, "too many processes"},
    {ENOSPC, ErrorFrom::MemoryFile, "not enough memory"},
};

}  // namespace

std::optional<std::string> ExhaustedResource(int error, ErrorFrom from) {
  for (const auto& exhausted : kExhausted)
    if (exhausted.error == error && (exhausted.from == ErrorFrom::AnyCall || exhausted.from == from))
      return std::string(exhausted.text);
  return std::nullopt;
}

std::string ExhaustedOpening(const std::filesystem::path& path, std::string otherwise) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return otherwise;
  }
  return ExhaustedResource(errno).value_or(std::move(otherwise));
}

}  // namespace album
