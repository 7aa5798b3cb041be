// Child processes of a test: code run in a fork of the test, and programs run with their
// output collected.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// The address sanitizer reserves terabytes of address space and starts threads of its own, so
// limits on address space or threads say nothing about a sanitized program.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// How a child process ended: its exit status, or the signal that ended it.
struct ChildEnd {
  int status = -1;  // -1 when a signal ended it
  int signal = 0;
  bool operator==(const ChildEnd&) const = default;
};
// Runs body in a forked child whose exit status is body's result.
ChildEnd RunInChild(const std::function<int()>& body);
ChildEnd WaitForChild(pid_t child);
// The system administrator passes over permission bits; a process that calls this (and every
// program it runs) meets them like anyone else. True when it took effect or was not needed.
bool LoseFileAccessOverride();
// The id of a process that has just ended.
pid_t DeadProcessId();

// A program run under way; what it prints can be read (ReadAll) while it runs.
struct StartedProgram {
  pid_t pid = -1;
  int in = -1;  // unnamed files: standard input, output and error
  int out = -1;
  int err = -1;
};
struct ProgramRun {
  int status = -1;  // -1 when a signal ended it
  int signal = 0;
  std::string out;
  std::string err;
};
// Starts the program argv[0] with the rest as its arguments (no shell), in the working
// directory, input on its standard input. inChild runs in the child just before the program
// starts (limits, another user).
StartedProgram StartProgram(const std::vector<std::string>& argv, const std::function<void()>& inChild = {},
                            const std::string& input = {});
// Waits for the program's end and gives what it printed.
ProgramRun FinishProgram(const StartedProgram& started);
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::function<void()>& inChild = {},
                      const std::string& input = {});
// Everything written to the file so far.
std::string ReadAll(int fd);

}  // namespace testing_support
