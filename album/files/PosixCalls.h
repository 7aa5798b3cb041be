// Internal to album/files/: what its system calls share: the error of the call that just failed,
// and whether two status records are of one file.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace album {

inline std::error_code LastError() { return {errno, std::system_category()}; }

inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace album
