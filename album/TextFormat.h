// printf-style formatting into a std::string: the system's texts are printf patterns.
#pragma once

#include <string>

namespace album {

std::string FormatText(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace album
