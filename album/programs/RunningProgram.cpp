/*
 * Reads the kernel's link to the running executable, giving an empty path unless it is absolute.
 */
#include "album/programs/RunningProgram.h"

#include <system_error>

namespace album {

std::filesystem::path RunningProgram() {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !program.is_absolute()) return {};
  return program;
}

}  // namespace album
