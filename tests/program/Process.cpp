/*
 * Runs another program as a child process, with its output kept in a file, and tells how it ends.
 * The constructor forks, places the three standard descriptors and runs the command through env;
 * the destructor asks the program to end and leaves the rest to `exitCode`, which reaps it.
 * `hasEnded` and `signalThatEnded` look without reaping, so they have an answer only until
 * `exitCode` has run. `eventually` is the polling loop behind the waits with a time limit.
 */
#include "tests/program/Process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "tests/support/EndWithParent.h"
#include "tests/support/ProcessState.h"

namespace tests {

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

bool eventually(const std::function<bool()>& condition, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pause(0.002);
    }
    return true;
}

Process::Process(Lines command, Standard standard, int atOurEnd) {
    command.insert(command.begin(), "env");
    std::vector<char*> arguments;
    // These point into the strings of `command`, which must not change from here on. All is
    // allocated before the fork.
    for (std::string& word : command) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    const std::string output = m_folder.write("output", "");

    // posix_spawn cannot ask for a signal at the parent's end, so between this fork and the exec
    // the child makes only the calls that are safe there.
    const pid_t parent = getpid();
    m_id = fork();
    if (m_id < 0) throw std::system_error(errno, std::generic_category(), "cannot start a program");
    if (m_id > 0) return;
    constexpr int CANNOT_START = 127;
    if (!endWithParent(parent, atOurEnd)) _exit(CANNOT_START);
    for (int place = 0; place < 3; ++place) {
        // A given descriptor below 3 must be in its own place, as an earlier turn of this loop may
        // have replaced it.
        const int given = standard.at(place);
        if (given == OUTPUT) {
            // Stdout and stderr each open the file, so only appending keeps one from overwriting
            // the other.
            const int file = open(output.c_str(), O_WRONLY | O_APPEND);
            if (file < 0 || dup2(file, place) < 0) _exit(CANNOT_START);
            // With place 0 closed, the file for place 1 opens as 0; closing it here leaves 0
            // closed, as asked.
            if (file != place) close(file);
        } else if (given == CLOSED) {
            close(place);
        } else if (given != place && dup2(given, place) < 0) {
            _exit(CANNOT_START);
        }
    }
    execvp(arguments[0], arguments.data());
    _exit(CANNOT_START);
}

Process::~Process() {
    if (m_id == 0) return;
    kill(m_id, SIGTERM);
    exitCode();
}

int Process::exitCode(double seconds) {
    int status = 0;
    if (!eventually([&] { return waitpid(m_id, &status, WNOHANG) != 0; }, seconds)) {
        kill(m_id, SIGKILL);
        waitpid(m_id, &status, 0);
    }
    // Once reaped, the id may pass to another process, so the destructor must not signal it.
    m_id = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

/// How our child process has ended, if it has. It stays to be waited for.
siginfo_t endingOf(pid_t child) {
    // While the child runs, `si_pid` stays 0, which the callers test.
    siginfo_t ending{};
    waitid(P_PID, static_cast<id_t>(child), &ending, WEXITED | WNOHANG | WNOWAIT);
    return ending;
}

}  // namespace

bool hasEnded(pid_t child) { return endingOf(child).si_pid != 0; }

int signalThatEnded(pid_t child) {
    const siginfo_t ending = endingOf(child);
    const bool killed = ending.si_code == CLD_KILLED || ending.si_code == CLD_DUMPED;
    return ending.si_pid != 0 && killed ? ending.si_status : 0;
}

bool stopsSoon(pid_t process) {
    return eventually([process] {
        const auto state = stateOf(process);
        return state && state->state == 'T';
    });
}

std::string procOf(pid_t process, const std::string& entry) {
    return "/proc/" + std::to_string(process) + "/" + entry;
}

std::map<int, std::filesystem::path> descriptorsOf(pid_t process) {
    std::map<int, std::filesystem::path> open;
    for (const auto& entry : std::filesystem::directory_iterator(procOf(process, "fd"))) {
        // A descriptor that closes after it was listed gets an empty path instead of an exception.
        std::error_code closedSince;
        open[std::stoi(entry.path().filename())] =
            std::filesystem::read_symlink(entry.path(), closedSince);
    }
    return open;
}

}  // namespace tests
