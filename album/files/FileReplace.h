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

struct ReplaceOptions {
  TemporaryNaming naming = TemporaryNaming::UnnamedWhereOffered;
  // An album's destination follows its links (those the system would follow, see
  // ResolveDestination); false replaces the name itself, whatever it is, never a link's target.
  bool followLinks = true;
  // False: Commit fails (EEXIST) when the name has come to exist, instead of replacing it.
  bool replaceExisting = true;
};

// The file a destination finally names, found before anything is written. A link is followed
// only where the system's protection of shared folders would follow it: not a link in a
// sticky folder that all may write to, unless it belongs to the caller or to the folder's
// owner (another user may have planted it there). A link to nothing is never followed to make
// a file where it points. The error also tells, before any work is done, that the file could
// not be replaced: a name too long for its filesystem, or another user's file in a sticky
// folder, which only they may replace. The error's message says why, for a person.
[[nodiscard]] std::error_code ResolveDestination(const std::filesystem::path& destination,
                                                 std::filesystem::path& target);

// The new content of a destination, written beside the file the destination finally names
// (a link is followed as ResolveDestination says, and replaced in its target's folder, so the
// link stays). The temporary file is created exclusively, follows no link, is private (0600)
// until it takes the old file's permissions, and is locked while it lives, so that no other
// writer's cleanup takes it for a leftover. Destroying it without Commit removes it.
class ReplacementFile {
 public:
  ReplacementFile();
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Resolves the destination, removes leftovers of earlier writers of it (our own files of
  // exactly the temporary name's shape that no running writer holds), and creates the
  // temporary file. Fails before anything is written when the destination is refused (see
  // ResolveDestination), is a folder, or its folder cannot take a new file.
  [[nodiscard]] std::error_code Open(const std::filesystem::path& destination, const ReplaceOptions& options = {});
  [[nodiscard]] std::error_code Open(const std::filesystem::path& destination, TemporaryNaming naming) {
    return Open(destination, ReplaceOptions{.naming = naming});
  }

  // Where the bytes go; seekable. Write errors set badbit and are kept for Commit.
  std::ostream& stream();
  // Reads size bytes written earlier, from offset (after flushing what the stream holds);
  // false when they are not all there.
  [[nodiscard]] bool ReadBack(std::uint64_t offset, std::uint8_t* bytes, std::size_t size);
  // Cuts the file to length bytes (after flushing what the stream holds).
  [[nodiscard]] std::error_code Truncate(std::uint64_t length);
  // Flushes to disk, takes the old file's permissions when the builder owns it (else those the
  // umask gives) and renames it over the destination; the new file is always the builder's.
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
