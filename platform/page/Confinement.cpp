#include "platform/page/Confinement.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <ranges>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Owned.h"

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
    // Signals to itself, and its own ends. A wait that a stop and a continue interrupted, as
    // Ctrl-Z and `fg` do to the game's process group, goes on through `restart_syscall`, which
    // resumes only a call that was let through before.
    "rt_sigprocmask", "rt_sigaction", "rt_sigreturn", "sigaltstack", "restart_syscall", "exit",
    "exit_group",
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

/// The folders, beyond those that fontconfig reports, beneath which laying out a page reads: the
/// system's libraries and data, its configuration, and what the C library asks of this process and
/// of the processors.
constexpr std::array SYSTEM_FOLDERS{"/usr", "/lib",       "/lib64",
                                    "/etc", "/proc/self", "/sys/devices/system/cpu"};

/// The kernel's values for rights that older headers do not name yet.
constexpr std::uint64_t TRUNCATE = 1ULL << 14;
constexpr std::uint64_t IOCTL_DEV = 1ULL << 15;

/// The rights over files that each version of the kernel's file system confinement knows first.
struct Rights {
    int version;
    std::uint64_t rights;
};
constexpr std::array FILE_SYSTEM_RIGHTS{
    Rights{1, LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                  LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR |
                  LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                  LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR |
                  LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK |
                  LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                  LANDLOCK_ACCESS_FS_MAKE_SYM},
    Rights{2, LANDLOCK_ACCESS_FS_REFER}, Rights{3, TRUNCATE}, Rights{5, IOCTL_DEV}};

/// What is allowed beneath the folders that laying out needs; a file rule may hold only the first.
constexpr std::uint64_t READ_RIGHTS = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;

/// The version of the kernel's file system confinement, or 0 where it has none or it is turned off.
int readingConfinementVersion() {
    const long version =
        syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (version < 0 && (errno == ENOSYS || errno == EOPNOTSUPP)) return 0;
    check(static_cast<int>(version), "reading");
    return static_cast<int>(version);
}

/// An open descriptor, closed with the object.
class Descriptor {
public:
    explicit Descriptor(long descriptor) : m_descriptor(static_cast<int>(descriptor)) {}
    ~Descriptor() {
        if (m_descriptor >= 0) close(m_descriptor);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    [[nodiscard]] int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

void addFolders(std::vector<std::filesystem::path>& folders, FcStrList* list) {
    const platform::Owned<FcStrList, FcStrListDone> owned(list);
    while (const FcChar8* folder = FcStrListNext(list)) {
        folders.emplace_back(reinterpret_cast<const char*>(folder));
    }
}

/// Where fontconfig finds fonts, keeps its caches and reads its configuration: the system's, and
/// the player's own.
std::vector<std::filesystem::path> fontFolders() {
    FcConfig* config = FcConfigGetCurrent();
    if (config == nullptr) throw std::runtime_error("cannot confine the process: no fonts");
    std::vector<std::filesystem::path> folders;
    addFolders(folders, FcConfigGetFontDirs(config));
    addFolders(folders, FcConfigGetCacheDirs(config));
    addFolders(folders, FcConfigGetConfigDirs(config));
    const std::size_t files = folders.size();
    addFolders(folders, FcConfigGetConfigFiles(config));
    for (auto& file : folders | std::views::drop(files)) file = file.parent_path();
    return folders;
}

bool isBeneath(const std::filesystem::path& path, const std::filesystem::path& folder) {
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first ==
           folder.end();
}

/// The folders beneath which the process may read, where they lead once links are followed, each
/// once: one that lies beneath another adds nothing. Those that do not exist are left out.
std::vector<std::filesystem::path> foldersToRead() {
    std::vector<std::filesystem::path> wanted(SYSTEM_FOLDERS.begin(), SYSTEM_FOLDERS.end());
    std::ranges::move(fontFolders(), std::back_inserter(wanted));
    std::vector<std::filesystem::path> found;
    for (const auto& folder : wanted) {
        std::error_code error;
        auto path = std::filesystem::canonical(folder, error);
        if (!error) found.push_back(std::move(path));
    }
    // The shorter of two paths comes first, so each folder meets those that could hold it.
    std::ranges::sort(found);
    std::vector<std::filesystem::path> folders;
    for (auto& path : found) {
        if (std::ranges::none_of(folders,
                                 [&](const auto& kept) { return isBeneath(path, kept); })) {
            folders.push_back(std::move(path));
        }
    }
    return folders;
}

void allowReadingBeneath(const Descriptor& ruleset, const std::filesystem::path& folder) {
    const Descriptor beneath(open(folder.c_str(), O_PATH | O_CLOEXEC));
    // It may have gone, or be out of the player's reach, since it was found.
    if (beneath.get() < 0 && (errno == ENOENT || errno == ENOTDIR || errno == EACCES)) return;
    check(beneath.get(), "reading: a folder");
    struct stat status {};
    check(fstat(beneath.get(), &status), "reading: a folder");
    const landlock_path_beneath_attr rule{
        .allowed_access =
            S_ISDIR(status.st_mode) ? READ_RIGHTS : READ_RIGHTS & ~LANDLOCK_ACCESS_FS_READ_DIR,
        .parent_fd = beneath.get()};
    check(static_cast<int>(
              syscall(SYS_landlock_add_rule, ruleset.get(), LANDLOCK_RULE_PATH_BENEATH, &rule, 0)),
          "reading: a rule");
}

/// Lets this process, and the threads it starts from now on, read files and list folders beneath
/// only those that laying out needs, and do nothing else to the file system.
void confineReading() {
    const int version = readingConfinementVersion();
    if (version == 0) return;
    std::uint64_t handled = 0;
    for (const auto& [since, rights] : FILE_SYSTEM_RIGHTS) {
        if (version >= since) handled |= rights;
    }
    // Newer headers name more members, for the network and the like, which stay 0: unhandled.
    landlock_ruleset_attr attributes{};
    attributes.handled_access_fs = handled;
    const Descriptor ruleset(
        syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
    check(ruleset.get(), "reading: rules");
    for (const auto& folder : foldersToRead()) allowReadingBeneath(ruleset, folder);
    // Without it the kernel lets only a privileged process confine itself.
    check(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0), "no new privileges");
    check(static_cast<int>(syscall(SYS_landlock_restrict_self, ruleset.get(), 0)), "reading");
}

}  // namespace

bool canConfineReading() { return readingConfinementVersion() > 0; }

void confine() {
    // First, while the filter below would still let it.
    confineReading();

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
