// Which system errors say that this machine, or this program's share of it, ran out of
// something, and what ran out for a person. Such a failure is no fault of the file being read:
// the build ends rather than leave the file out, and adding stops rather than call it unreadable.
//
// The set, and why:
// - ENOMEM, EMFILE, ENFILE from any call: memory, this program's open files, the system's.
// - EAGAIN only from starting a process or thread (fork, clone, posix_spawn): the user's
//   process limit (ulimit -u) or the system's is reached. From any other call it means "not
//   now" (a socket or pipe that would block, a locked file) and says nothing of what is left.
// - ENOSPC only from a memory file (memfd_create's, grown or written): the memory behind it is
//   used up. From a file on a disk it says the disk is full, which is the album's own write
//   failing and is told as that.
// Every other error (EACCES, EIO, EFBIG from the file-size limit...) is the call's own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace album {

// What kind of call gave an error: ENOSPC and EAGAIN mean exhaustion only from some.
enum class ErrorFrom {
  AnyCall,
  StartingProcess,  // fork, clone, posix_spawn, pthread_create
  MemoryFile,       // a memory file made, grown, written or mapped
};

// What ran out, for a person ("not enough memory", "too many open files for this program"),
// when error from that kind of call says the machine or this program ran out; nothing otherwise.
std::optional<std::string> ExhaustedResource(int error, ErrorFrom from = ErrorFrom::AnyCall);

inline bool IsExhaustion(int error, ErrorFrom from = ErrorFrom::AnyCall) {
  return ExhaustedResource(error, from).has_value();
}

// What opening path for reading runs out of now, for a person; `otherwise` when it opens, or
// fails for another reason. Asked where a file could not be read, to tell the program's
// trouble from the file's, and to name it as every such failure is named.
std::string ExhaustedOpening(const std::filesystem::path& path, std::string otherwise = {});

}  // namespace album
