#include "BuildList.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace album {

std::optional<std::string> ExhaustedResource(int error) {
  switch (error) {
    case ENOMEM: return "not enough memory";
    case EMFILE: return "too many open files for this program";
    case ENFILE: return "too many open files on the system";
    default: return std::nullopt;
  }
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
