#include "platform/net/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>

#include "platform/net/ProcessStart.h"

namespace platform {
namespace {

[[noreturn]] void fail(int error, const char* what) {
    throw std::system_error(error, std::generic_category(), what);
}

/// The soft limit of open files that the game was started with. It is taken as the program loads,
/// before `main`, and so before the local server raises the game's own for its visitors.
const rlim_t STARTING_OPEN_FILES = []() noexcept {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}();

/// Never raises a limit: the user may have set a stricter one.
void lowerLimit(pid_t pid, decltype(RLIMIT_CPU) resource, rlim_t most) {
    rlimit limit{};
    if (prlimit(pid, resource, nullptr, &limit) != 0) fail(errno, "prlimit");
    limit.rlim_cur = limit.rlim_max = std::min(limit.rlim_cur, most);
    if (prlimit(pid, resource, &limit, nullptr) != 0) fail(errno, "prlimit");
}

/// What `posix_spawn` is given, and the copies of descriptors made for it, until it has run.
struct SpawnPlan {
    SpawnPlan() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnPlan() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        for (const int copy : copies) close(copy);
    }
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;

    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    std::vector<int> copies;
};

}  // namespace

pid_t startProgram(const std::vector<std::string>& command, std::array<int, 3> standard) {
    std::vector<std::string> words = command;
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    const std::string failure = "cannot start " + command.front();

    SpawnPlan plan;
    for (int place = STDIN_FILENO; place <= STDERR_FILENO; ++place) {
        int given = standard.at(place);
        // One of the three that is to go to another place is read from a copy above them, which
        // no dup2 into a place overwrites before it is read.
        if (given != place && given >= STDIN_FILENO && given <= STDERR_FILENO) {
            given = fcntl(given, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            if (given < 0) fail(errno, failure.c_str());
            plan.copies.push_back(given);
        }
        // Into its own place too, which clears the flag that would close it at the exec.
        const int error = posix_spawn_file_actions_adddup2(&plan.actions, given, place);
        if (error != 0) fail(error, failure.c_str());
    }
    posix_spawn_file_actions_addclosefrom_np(&plan.actions, STDERR_FILENO + 1);
    // What the game ignores stays ignored across an exec, and no other program expects it.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : WRITE_SIGNALS) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&plan.attributes, &defaults);
    posix_spawnattr_setflags(&plan.attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int error = posix_spawnp(&child, arguments[0], &plan.actions, &plan.attributes,
                                   arguments.data(), environ);
    if (error != 0) fail(error, failure.c_str());

    // `posix_spawn` has nothing that sets a limit before the exec, so it is set as the program
    // begins, long before a shell script such as the opener starts a browser. Setting it between a
    // `fork` and the exec would copy the game's page tables, and have each page that the game
    // writes next copied too: milliseconds on each side, for each page that the game shows. A
    // program that has ended already needs no limit.
    rlimit openFiles{};
    if (prlimit(child, RLIMIT_NOFILE, nullptr, &openFiles) == 0) {
        openFiles.rlim_cur = std::min(STARTING_OPEN_FILES, openFiles.rlim_max);
        prlimit(child, RLIMIT_NOFILE, &openFiles, nullptr);
    }
    return child;
}

ChildProcess::ChildProcess(const std::filesystem::path& program) {
    std::array<int, 2> ends{};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) {
        fail(errno, "socketpair");
    }
    const auto [ours, theirs] = ends;
    // Its libraries complain about what they are fed, and may quote it.
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    try {
        if (nowhere < 0) fail(errno, "/dev/null");
        m_pid = startProgram({program}, {theirs, nowhere, nowhere});
    } catch (const std::system_error&) {
        for (const int end : {ours, theirs, nowhere}) close(end);
        throw;
    }
    close(theirs);
    close(nowhere);
    m_socket = ours;
}

ChildProcess::~ChildProcess() {
    kill(m_pid, SIGKILL);
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) continue;
    close(m_socket);
}

void ChildProcess::limit(std::chrono::seconds cpuTime, std::size_t memoryBytes) const {
    lowerLimit(m_pid, RLIMIT_CPU, cpuTime.count());
    lowerLimit(m_pid, RLIMIT_AS, memoryBytes);
    lowerLimit(m_pid, RLIMIT_CORE, 0);
}

void ChildProcess::hangUp() const { shutdown(m_socket, SHUT_RDWR); }

}  // namespace platform
