/*
 * Gives a test its own working directory and lists what a folder holds. The constructor makes the
 * folder and moves the whole process into it; the destructor moves back, adds owner permissions
 * and deletes the tree. As the working directory belongs to the process, objects that overlap must
 * end in reverse order of creation.
 */
#include "support/TemporaryFolder.h"

#include <stdlib.h>

#include <algorithm>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

TemporaryWorkingDirectory::TemporaryWorkingDirectory() : previous_(fs::current_path()) {
  std::string pattern = (fs::temp_directory_path() / "zelvik-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  fs::current_path(path_);
}

TemporaryWorkingDirectory::~TemporaryWorkingDirectory() {
  std::error_code ec;
  fs::current_path(previous_, ec);
  // Tests may leave files without write permission behind; make the tree removable first.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code ignored;
    // Changing permissions follows a symlink, so links are skipped to leave targets outside the
    // tree as they are.
    if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ec);
}

std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> TemporaryFilesLeft(const fs::path& folder) {
  std::vector<std::string> left;
  for (const std::string& name : FolderNames(folder))
    if (name.size() > 5 && name.front() == '.' && name.compare(name.size() - 5, 5, ".part") == 0) left.push_back(name);
  return left;
}

}  // namespace testing_support
