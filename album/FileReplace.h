// Putting a finished file at its destination without ever leaving a partial one there.
#pragma once

#include <filesystem>
#include <system_error>

namespace album {

// Copies source beside destination under a fresh name, flushes it to disk and renames it
// over destination. On failure the destination is as it was and the copy is gone.
std::error_code ReplaceFileWithCopy(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace album
