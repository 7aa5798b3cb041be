#include "album/files/DestinationWalk.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <deque>
#include <string>

#include "album/files/FileReplace.h"
#include "album/files/PosixCalls.h"

namespace album {

namespace fs = std::filesystem;

namespace {

// Errors of our own making, where no system error says it as well.
enum class Refusal {
  NotARegularFile = 1,
  SharedFolderLink,
  DanglingLink,
  OthersFileInSharedFolder,
};
class ReplaceCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "replace"; }
  std::string message(int code) const override {
    switch (static_cast<Refusal>(code)) {
      case Refusal::NotARegularFile: return "not a regular file";
      case Refusal::SharedFolderLink:
        return "it is a link in a folder all may write to, made by another user; such a link is not followed";
      case Refusal::DanglingLink: return "it is a link to a file that does not exist; no file is made through it";
      case Refusal::OthersFileInSharedFolder:
        return "it belongs to another user in a folder all may write to, where only they may replace it";
    }
    return "refused";
  }
};
std::error_code Refused(Refusal why) {
  static const ReplaceCategory category;
  return {static_cast<int>(why), category};
}

// The rule the kernel applies where fs.protected_symlinks is on, applied here whatever the
// setting: in a sticky folder that all may write to, anyone may plant a link, so only a link
// of the caller's own or of the folder's owner is followed.
bool MayFollowLink(const struct stat& link, const struct stat& folder) {
  if (link.st_uid == ::geteuid()) return true;
  if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return folder.st_uid == link.st_uid;
}

// Whether this process may remove or replace other users' files in a sticky folder.
bool MayOverrideOwnership() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> data{};
  if (::syscall(SYS_capget, &header, data.data()) != 0) return ::geteuid() == 0;
  return (data[0].effective & (1u << CAP_FOWNER)) != 0;
}

// Walks the destination one name at a time, as the kernel would, so that each link met, in
// the folders on the way as at the end, is judged in the folder it lies in. followLast false
// takes a link at the end as the name to replace.
std::error_code WalkDestination(const fs::path& destination, bool followLast, fs::path& target, struct stat& entry,
                                bool& exists) {
  std::error_code ec;
  const fs::path start = fs::absolute(destination, ec);
  if (ec) return ec;
  const fs::path relative = start.relative_path();
  std::deque<fs::path> rest(relative.begin(), relative.end());
  fs::path walked = start.root_path();
  bool lastFromLink = false;  // the final name is what a link at the end points at
  int links = 0;
  while (!rest.empty()) {
    const fs::path name = rest.front();
    rest.pop_front();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      walked = walked.parent_path();  // walked holds no link, so its parent is the real one
      continue;
    }
    const fs::path next = walked / name;
    if (::lstat(next.c_str(), &entry) != 0) {
      if (errno != ENOENT || !rest.empty()) return LastError();
      if (lastFromLink) return Refused(Refusal::DanglingLink);
      target = next;  // a new file
      exists = false;
      return {};
    }
    if (S_ISLNK(entry.st_mode) && (followLast || !rest.empty())) {
      struct stat folder {};
      if (::stat(walked.c_str(), &folder) != 0) return LastError();
      if (!MayFollowLink(entry, folder)) return Refused(Refusal::SharedFolderLink);
      if (++links > 40) return {ELOOP, std::system_category()};
      const fs::path link = fs::read_symlink(next, ec);
      if (ec) return ec;
      if (rest.empty()) lastFromLink = true;
      if (link.is_absolute()) walked = link.root_path();
      const fs::path linkRest = link.relative_path();
      rest.insert(rest.begin(), linkRest.begin(), linkRest.end());
      continue;
    }
    if (!rest.empty() && !S_ISDIR(entry.st_mode)) return {ENOTDIR, std::system_category()};
    walked = next;
    if (rest.empty()) {
      if (S_ISDIR(entry.st_mode)) return {EISDIR, std::system_category()};
      if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) return Refused(Refusal::NotARegularFile);
      target = next;
      exists = true;
      return {};
    }
  }
  return {EISDIR, std::system_category()};  // the destination named a folder ("/", "a/..")
}

// What would make the final rename fail, found now rather than after the work: a name the
// folder's filesystem cannot hold, another user's file in a sticky folder.
std::error_code CheckReplaceable(const fs::path& target, const struct stat* existing) {
  const fs::path folderPath = target.parent_path();
  struct stat folder {};
  if (::stat(folderPath.c_str(), &folder) != 0) return LastError();
  const long nameMax = ::pathconf(folderPath.c_str(), _PC_NAME_MAX);
  if (nameMax > 0 && target.filename().native().size() > static_cast<std::size_t>(nameMax))
    return {ENAMETOOLONG, std::system_category()};
  if (existing && (folder.st_mode & S_ISVTX) != 0 && existing->st_uid != ::geteuid() && folder.st_uid != ::geteuid() &&
      !MayOverrideOwnership())
    return Refused(Refusal::OthersFileInSharedFolder);
  return {};
}

}  // namespace

std::error_code ResolveDestination(const fs::path& destination, bool followLinks, fs::path& target) {
  if (destination.empty()) return {ENOENT, std::system_category()};
  struct stat entry {};
  bool exists = false;
  if (const std::error_code ec = WalkDestination(destination, followLinks, target, entry, exists)) return ec;
  return CheckReplaceable(target, exists ? &entry : nullptr);
}

std::error_code ResolveDestination(const fs::path& destination, fs::path& target) {
  return ResolveDestination(destination, true, target);
}

}  // namespace album
