// Quitting while the desktop's opener still shows a folder or a link ends the program cleanly:
// the opener ended by the quit is no failure, so nothing is told and no browser is started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

void WriteScript(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  fs::permissions(path, fs::perms::owner_all);
}

std::string Log(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(OpenersAtQuit, QuittingWithOpenersRunningEndsWithZeroAndLaunchesNothingElse) {
  const testing_support::TemporaryWorkingDirectory work;
  const fs::path bin = fs::current_path() / "bin";
  fs::create_directory(bin);
  const fs::path log = fs::current_path() / "launches.log";
  // The opener stays until it is ended, as xdg-open does while a file manager shows the folder.
  WriteScript(bin / "xdg-open", "echo \"opener $1\" >> '" + log.string() + "'\nexec sleep 30\n");
  WriteScript(bin / "browser", "echo \"browser $1\" >> '" + log.string() + "'\n");
  const std::string path = bin.string() + ":" + std::getenv("PATH");
  const std::string browser = (bin / "browser").string();
  const testing_support::ProgramRun run =
      testing_support::RunProgram({OPENERS_AT_QUIT_PROGRAM, "-platform", "offscreen"}, [&] {
        ::setenv("PATH", path.c_str(), 1);
        ::setenv("BROWSER", browser.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", "config", 1);  // no desktop's default browser
      });
  EXPECT_EQ(run.signal, 0) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("TOLD"), std::string::npos) << run.err;
  // Each opened once, and the browser never.
  const std::string launches = Log(log);
  EXPECT_EQ(launches.size(), std::string("opener file:///tmp\nopener https://example.invalid/\n").size()) << launches;
  EXPECT_NE(launches.find("opener file:///tmp\n"), std::string::npos) << launches;
  EXPECT_NE(launches.find("opener https://example.invalid/\n"), std::string::npos) << launches;
}

}  // namespace
