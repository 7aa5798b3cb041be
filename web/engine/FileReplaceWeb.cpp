// The web engine's ReplacementFile: its files live in the page's memory file system, which
// nobody else writes to, so there are no links to follow, no other users, no signals and no
// leftovers of other writers. The album is still written under a temporary name and renamed
// into place only once it is complete.
#include <fstream>

#include "album/files/FileReplace.h"

namespace album {

namespace fs = std::filesystem;

struct ReplacementFile::State {
  fs::path target;
  fs::path temporary;
  std::fstream out;
  bool replaceExisting = true;
};

ReplacementFile::ReplacementFile() : state_(std::make_unique<State>()) {}

ReplacementFile::~ReplacementFile() { Discard(); }

std::error_code ResolveDestination(const fs::path& destination, fs::path& target) {
  std::error_code error;
  if (fs::is_directory(destination, error)) return std::make_error_code(std::errc::is_a_directory);
  target = destination;
  return {};
}

std::error_code ReplacementFile::Open(const fs::path& destination, const ReplaceOptions& options) {
  Discard();
  if (const auto error = ResolveDestination(destination, state_->target)) return error;
  state_->replaceExisting = options.replaceExisting;
  state_->temporary = state_->target.parent_path() / ("." + state_->target.filename().string() + ".part");
  state_->out.open(state_->temporary, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
  if (!state_->out) {
    state_->temporary.clear();
    return std::make_error_code(std::errc::io_error);
  }
  return {};
}

std::ostream& ReplacementFile::stream() { return state_->out; }

bool ReplacementFile::ReadBack(std::uint64_t offset, std::uint8_t* bytes, std::size_t size) {
  auto& file = state_->out;
  if (!file.flush()) return false;
  const auto writeAt = file.tellp();
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(size));
  const bool all = file.gcount() == static_cast<std::streamsize>(size);
  file.clear();
  file.seekp(writeAt);
  return all;
}

std::error_code ReplacementFile::Truncate(std::uint64_t length) {
  if (!state_->out.flush()) return std::make_error_code(std::errc::io_error);
  std::error_code error;
  fs::resize_file(state_->temporary, length, error);
  return error;
}

std::error_code ReplacementFile::Commit() {
  auto& file = state_->out;
  file.flush();
  const bool written = !file.fail();
  file.close();
  if (!written) {
    Discard();
    return std::make_error_code(std::errc::io_error);
  }
  std::error_code error;
  if (!state_->replaceExisting && fs::exists(state_->target, error)) {
    Discard();
    return std::make_error_code(std::errc::file_exists);
  }
  fs::rename(state_->temporary, state_->target, error);
  if (error) {
    Discard();
    return error;
  }
  state_->temporary.clear();
  return {};
}

void ReplacementFile::Discard() {
  if (state_->out.is_open()) state_->out.close();
  if (!state_->temporary.empty()) {
    std::error_code ignored;
    fs::remove(state_->temporary, ignored);
    state_->temporary.clear();
  }
}

const fs::path& ReplacementFile::target() const { return state_->target; }

const fs::path& ReplacementFile::temporaryPath() const { return state_->temporary; }

// Nothing outlives the worker's memory.
void RemoveTemporaryFileInFlight() noexcept {}

}  // namespace album
