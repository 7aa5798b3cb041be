// Internal to album/files/: the names of a replacement's temporary files, and the sweep of those
// that writers killed on their way left behind.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace album {

// ".NAME." of the temporary files for a destination NAME: cut, at a character's start, so that
// the whole temporary name stays within the 255 bytes a file name may have.
std::string TemporaryPrefix(const std::string& name);

// The n-th temporary name of a writer: PREFIX PID "." N ".part".
std::string TemporaryName(const std::string& prefix, pid_t pid, unsigned n);

// A build killed on its way leaves its named temporary file; the next writer of the same
// destination removes it. Only a file that is surely such a leftover goes: a regular file of
// ours, of exactly the shape TemporaryName makes, that no writer holds locked. The lock, not a
// process id, tells a live writer: its id means nothing in another PID namespace sharing the
// folder (a container).
void RemoveStaleTemporaryFiles(const std::filesystem::path& folder, const std::string& prefix);

}  // namespace album
