#include "album/build/BuildList.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace album {

namespace {

// Whole texts in the program's read-only data (built in place, their pieces would show in its
// strings as words cut short).
constexpr struct {
  int error;
  const char* text;
} kExhausted[] = {
    {ENOMEM, "not enough memory"},
    {EMFILE, "too many open files for this program"},
    {ENFILE, "too many open files on the system"},
};

}  // namespace

std::optional<std::string> ExhaustedResource(int error) {
  for (const auto& exhausted : kExhausted)
    if (exhausted.error == error) return std::string(exhausted.text);
  return std::nullopt;
}

std::string ExhaustedOpening(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return {};
  }
  return ExhaustedResource(errno).value_or(std::string());
}

}  // namespace album
