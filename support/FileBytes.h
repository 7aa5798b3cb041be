// Whole files as bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// Both throw when the file cannot be read or written.
Bytes ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const Bytes& bytes);

}  // namespace testing_support
