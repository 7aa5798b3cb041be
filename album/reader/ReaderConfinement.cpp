#include "album/reader/ReaderConfinement.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "album/base/LibraryHandle.h"

namespace album {

namespace {

using Filter = LibraryHandle<void, seccomp_release>;

std::string Why(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Every capability out of the bounding set, then out of the process's own sets: nothing a
// later exec could win back, nothing left to use now.
std::string DropCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct held[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, held) != 0) return Why("reading the capabilities", errno);
  ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  // Only a process that may change the bounding set (root) has one to empty; for any other,
  // no new privileges already keeps it from ever mattering.
  const bool mayDrop = (held[CAP_SETPCAP / 32].effective & (1u << (CAP_SETPCAP % 32))) != 0;
  for (int capability = 0; mayDrop && capability <= 63; ++capability) {
    if (::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) <= 0) continue;  // not held, or unknown here
    if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return Why("dropping a capability", errno);
  }
  header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capset, &header, none) != 0) return Why("dropping the capabilities", errno);
  return {};
}

// The calls decoding needs. Descriptors are only those the reader was given or makes in
// memory (memfd_create): no call that names a path or an address is on the list.
constexpr int kAllowed[] = {
    // reading the picture, writing the answer, the error output
    SCMP_SYS(read),
    SCMP_SYS(pread64),
    SCMP_SYS(readv),
    SCMP_SYS(preadv),
    SCMP_SYS(write),
    SCMP_SYS(pwrite64),
    SCMP_SYS(writev),
    SCMP_SYS(lseek),
    SCMP_SYS(fstat),
    SCMP_SYS(close),
    SCMP_SYS(dup),
    SCMP_SYS(dup2),
    SCMP_SYS(dup3),
    SCMP_SYS(fcntl),
    SCMP_SYS(ftruncate),
    SCMP_SYS(memfd_create),
    SCMP_SYS(fsync),
    // memory
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mremap),
    SCMP_SYS(mprotect),
    SCMP_SYS(brk),
    SCMP_SYS(madvise),
    SCMP_SYS(mincore),
    // the socket to the program
    SCMP_SYS(sendmsg),
    SCMP_SYS(recvmsg),
    SCMP_SYS(sendto),
    SCMP_SYS(recvfrom),
    SCMP_SYS(poll),
    SCMP_SYS(ppoll),
    // threads of the decoders and their waiting
    SCMP_SYS(futex),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(get_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(gettid),
    SCMP_SYS(getpid),
    SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity),
    SCMP_SYS(nanosleep),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_getres),
    SCMP_SYS(gettimeofday),
    SCMP_SYS(getrandom),
    SCMP_SYS(membarrier),
    SCMP_SYS(sysinfo),
    // signals: an abort, the CPU limit
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(tgkill),
    SCMP_SYS(restart_syscall),
    // the limits each picture is read under, and what it used
    SCMP_SYS(getrlimit),
    SCMP_SYS(setrlimit),
    SCMP_SYS(prlimit64),
    SCMP_SYS(getrusage),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
};

// Threads only: a clone that shares memory, files and signal handlers within this process.
constexpr unsigned long kThreadFlags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD;

std::string InstallFilter() {
  const Filter filter(seccomp_init(SCMP_ACT_ERRNO(EPERM)));
  if (!filter) return "making the system call filter: out of memory";
  int failed = 0;
  for (const int call : kAllowed) failed |= seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, call, 0);
  failed |= seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                             SCMP_A0(SCMP_CMP_MASKED_EQ, kThreadFlags, kThreadFlags));
  // clone3 keeps its flags in memory a filter cannot look at: told it is missing, the C
  // library starts its threads with clone, which the rule above checks.
  failed |= seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
  // fstat of a descriptor only (the C library's fstat is fstatat with an empty path).
  failed |= seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, SCMP_SYS(newfstatat), 1,
                             SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH));
  if (failed != 0) return Why("making the system call filter", -failed);
  if (const int loaded = seccomp_load(filter.get()); loaded != 0)
    return Why("installing the system call filter", -loaded);
  return {};
}

}  // namespace

std::string ConfineReader() {
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return Why("refusing new privileges", errno);
  if (std::string why = DropCapabilities(); !why.empty()) return why;
  return InstallFilter();
}

}  // namespace album
