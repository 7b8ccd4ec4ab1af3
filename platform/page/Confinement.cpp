#include "platform/page/Confinement.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform::page {
namespace {

/// The calls that are allowed whatever their arguments. None of them names a file to change, a
/// program, a socket or another process. Those that this machine does not have are left out.
constexpr std::array FREE_CALLS{
    // Memory. Mapping is allowed to execute, for the libraries that load modules as they go.
    "brk", "mmap", "munmap", "mremap", "mprotect", "madvise",
    // Reading what is open, and files that are opened to be read.
    "read", "pread64", "readv", "lseek", "close", "fstat", "newfstatat", "stat", "lstat", "statx",
    "access", "faccessat", "faccessat2", "readlink", "readlinkat", "getdents64", "fstatfs",
    "statfs", "fadvise64", "getcwd",
    // The descriptors it has: the game's socket, and the null device in place of its output.
    "write", "writev", "sendto", "recvfrom", "poll", "ppoll", "dup", "dup2", "dup3",
    // A pipe within the process, through which the sanitizers' runtime probes memory.
    "pipe", "pipe2",
    // Threads, and the waits between them.
    "futex", "set_robust_list", "rseq", "gettid", "sched_yield", "sched_getaffinity", "nanosleep",
    "clock_nanosleep", "clock_gettime", "clock_getres", "gettimeofday",
    // Signals to itself, and its own ends.
    "rt_sigprocmask", "rt_sigaction", "rt_sigreturn", "sigaltstack", "exit", "exit_group",
    // Questions that change nothing.
    "getpid", "getppid", "getuid", "geteuid", "getgid", "getegid", "getrandom", "sysinfo", "uname",
    "getrusage"};

/// What the flags of an open may hold: to read, and neither to create nor to empty.
constexpr unsigned long OPEN_FLAGS_CHECKED = O_ACCMODE | O_CREAT | O_TRUNC;

constexpr std::array FREE_FCNTL_COMMANDS{F_DUPFD, F_DUPFD_CLOEXEC, F_GETFD,
                                         F_SETFD, F_GETFL,         F_SETFL};

using Filter = std::unique_ptr<void, decltype(&seccomp_release)>;

void check(int result, const char* what) {
    if (result < 0) throw std::runtime_error(std::string("cannot confine the process: ") + what);
}

/// Adds a rule for a call, unless this machine has no such call.
void allow(const Filter& filter, const char* call,
           std::initializer_list<scmp_arg_cmp> arguments = {},
           std::uint32_t action = SCMP_ACT_ALLOW) {
    const int number = seccomp_syscall_resolve_name(call);
    if (number == __NR_SCMP_ERROR) return;
    check(seccomp_rule_add_array(filter.get(), action, number,
                                 static_cast<unsigned>(arguments.size()), std::data(arguments)),
          call);
}

scmp_arg_cmp equal(unsigned argument, scmp_datum_t value) {
    return {.arg = argument, .op = SCMP_CMP_EQ, .datum_a = value, .datum_b = 0};
}

scmp_arg_cmp masked(unsigned argument, scmp_datum_t mask, scmp_datum_t value) {
    return {.arg = argument, .op = SCMP_CMP_MASKED_EQ, .datum_a = mask, .datum_b = value};
}

}  // namespace

void confine() {
    // Killing the whole process needs a newer kernel; a killed thread would leave the rest running.
    const std::uint32_t refuse = seccomp_api_get() >= 3 ? SCMP_ACT_KILL_PROCESS : SCMP_ACT_KILL;
    const Filter filter(seccomp_init(refuse), seccomp_release);
    if (!filter) throw std::runtime_error("cannot confine the process: no filter");
    // Loading the filter sets PR_SET_NO_NEW_PRIVS; a thread that a library has started is bound
    // too.
    check(seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_NNP, 1), "no new privileges");
    check(seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_TSYNC, 1), "threads");

    for (const char* call : FREE_CALLS) allow(filter, call);
    allow(filter, "openat", {masked(2, OPEN_FLAGS_CHECKED, O_RDONLY)});
    allow(filter, "open", {masked(1, OPEN_FLAGS_CHECKED, O_RDONLY)});
    for (const int command : FREE_FCNTL_COMMANDS) allow(filter, "fcntl", {equal(1, command)});
    // A thread shares this process; a child process would not.
    allow(filter, "clone", {masked(0, CLONE_THREAD, CLONE_THREAD)});
    // Its arguments lie in memory, out of the filter's sight. The C library then uses `clone`.
    allow(filter, "clone3", {}, SCMP_ACT_ERRNO(ENOSYS));
    // The C library names its threads, and aborts by signalling itself.
    allow(filter, "prctl", {equal(0, PR_SET_NAME)});
    allow(filter, "tgkill", {equal(0, static_cast<scmp_datum_t>(getpid()))});

    check(seccomp_load(filter.get()), "load");
}

}  // namespace platform::page
