// Internal to album/files/: the walk from a destination's name to the file it finally names, one
// link at a time, as the kernel would walk it.
#pragma once

#include <filesystem>
#include <system_error>

namespace album {

// ResolveDestination (FileReplace.h), with followLinks false taking a link at the end as the
// name to replace rather than following it.
[[nodiscard]] std::error_code ResolveDestination(const std::filesystem::path& destination, bool followLinks,
                                                 std::filesystem::path& target);

}  // namespace album
