// Writing a file that replaces another only once it is complete: never a partial file at the
// destination, never a file of someone else's touched, nothing left behind on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>

namespace album {

enum class TemporaryNaming {
  UnnamedWhereOffered,  // an unnamed file (O_TMPFILE) that gets a name only to be renamed
  AlwaysNamed,          // a hidden ".NAME.PID.N.part" for the whole of the writing
};

// The new content of a destination, written beside the file the destination finally names
// (a symbolic link is followed, and replaced in its target's folder, so the link stays).
// The temporary file is created exclusively, follows no link and is private (0600) until it
// takes the old file's permissions. Destroying it without Commit removes it.
class ReplacementFile {
 public:
  ReplacementFile();
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Resolves the destination, removes leftovers of earlier writers of it that no living
  // process owns, and creates the temporary file. Fails before anything is written when the
  // destination is a folder or its folder cannot take a new file.
  [[nodiscard]] std::error_code Open(const std::filesystem::path& destination,
                                     TemporaryNaming naming = TemporaryNaming::UnnamedWhereOffered);

  // Where the bytes go; seekable. Write errors set badbit and are kept for Commit.
  std::ostream& stream();
  // Reads size bytes written earlier, from offset (after flushing what the stream holds);
  // false when they are not all there.
  [[nodiscard]] bool ReadBack(std::uint64_t offset, std::uint8_t* bytes, std::size_t size);
  // Cuts the file to length bytes (after flushing what the stream holds).
  [[nodiscard]] std::error_code Truncate(std::uint64_t length);
  // Flushes to disk, takes the old file's permissions and renames it over the destination.
  [[nodiscard]] std::error_code Commit();
  // Removes the temporary file; the destination stays as it was.
  void Discard();

  // The file that will be replaced: the destination with its links followed.
  const std::filesystem::path& target() const;
  // The temporary file's name while it has one (always for AlwaysNamed), otherwise empty.
  const std::filesystem::path& temporaryPath() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The temporary file of the replacement in progress, if it has a name, is unlinked. Safe to
// call from a signal handler, the one place it is meant for.
void RemoveTemporaryFileInFlight() noexcept;

}  // namespace album
