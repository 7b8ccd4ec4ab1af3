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

namespace platform {
namespace {

[[noreturn]] void fail(int error, const char* what) {
    throw std::system_error(error, std::generic_category(), what);
}

/// Returns 0 or an error number.
int spawn(pid_t& pid, std::string program, int input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    // Its libraries complain about what they are fed, and may quote it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    const std::array<char*, 2> arguments{program.data(), nullptr};
    const int error =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

/// Never raises a limit: the user may have set a stricter one.
void lowerLimit(pid_t pid, decltype(RLIMIT_CPU) resource, rlim_t most) {
    rlimit limit{};
    if (prlimit(pid, resource, nullptr, &limit) != 0) fail(errno, "prlimit");
    limit.rlim_cur = limit.rlim_max = std::min(limit.rlim_cur, most);
    if (prlimit(pid, resource, &limit, nullptr) != 0) fail(errno, "prlimit");
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program) {
    std::array<int, 2> ends{};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) {
        fail(errno, "socketpair");
    }
    const auto [ours, theirs] = ends;
    const int error = spawn(m_pid, program, theirs);
    close(theirs);
    if (error != 0) {
        close(ours);
        fail(error, "posix_spawn");
    }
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
