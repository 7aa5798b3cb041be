/*
 * Forks children, runs code or programs in them and turns their wait status into a ChildEnd. A
 * program's three standard streams are unnamed files, not pipes, so it cannot stall on a full pipe
 * and its output can be read at any moment. StartProgram hands the descriptors to the caller, and
 * FinishProgram reaps the child, reads the files and closes them, so it may run once per start.
 */
#include "tests/support/ChildProcess.h"

#include <linux/capability.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

namespace {

// A file of the test's own that has no name, so nothing is left behind.
int UnnamedFile() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zelvik-run-XXXXXX").string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::unlink(pattern.c_str());
  return fd;
}

}  // namespace

ChildEnd RunInChild(const std::function<int()>& body) {
  // Buffered output would otherwise be copied by the fork and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The status reported when body throws; _exit then keeps the child from running the test
    // program's own exit handlers.
    int status = 120;
    try {
      status = body();
    } catch (...) {}
    ::_exit(status);
  }
  return WaitForChild(child);
}

ChildEnd WaitForChild(pid_t child) {
  int status = 0;
  // A signal handled by the test can interrupt the wait, so that case tries again.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  ChildEnd end;
  if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

bool LoseFileAccessOverride() {
  constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
  // Without this, a program started by root would regain the capabilities at exec. The result is
  // ignored because an ordinary user may not drop them.
  for (const int cap : kOverrides) ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);  // also for programs it runs
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (const int cap : kOverrides) {
    const std::uint32_t bit = 1u << (cap % 32);
    data[cap / 32].effective &= ~bit;
    data[cap / 32].permitted &= ~bit;
    data[cap / 32].inheritable &= ~bit;
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

pid_t DeadProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  // Reaping the child frees its id, so not even a zombie answers to it.
  WaitForChild(child);
  return child;
}

StartedProgram StartProgram(const std::vector<std::string>& argv, const std::function<void()>& inChild,
                            const std::string& input) {
  const StartedProgram started{-1, UnnamedFile(), UnnamedFile(), UnnamedFile()};
  if (::write(started.in, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    throw std::runtime_error("cannot write the program's input");
  ::lseek(started.in, 0, SEEK_SET);
  // These pointers lead into argv's strings, and execv needs the closing null.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::dup2(started.in, 0);
    ::dup2(started.out, 1);
    ::dup2(started.err, 2);
    // Runs with the streams already redirected, so what it prints lands in the collected files.
    if (inChild) inChild();
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  StartedProgram running = started;
  running.pid = child;
  return running;
}

ProgramRun FinishProgram(const StartedProgram& started) {
  const ChildEnd end = WaitForChild(started.pid);
  ProgramRun run{end.status, end.signal, ReadAll(started.out), ReadAll(started.err)};
  ::close(started.in);
  ::close(started.out);
  ::close(started.err);
  return run;
}

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::function<void()>& inChild,
                      const std::string& input) {
  return FinishProgram(StartProgram(argv, inChild, input));
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  off_t at = 0;
  // pread leaves the file offset alone; the running program shares it, and moving it would
  // misplace its next write.
  for (ssize_t got; (got = ::pread(fd, buffer, sizeof buffer, at)) > 0; at += got)
    text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

}  // namespace testing_support
