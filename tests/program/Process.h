#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace tests {

using Lines = std::vector<std::string>;

/// The three standard descriptors that a program is started with: each a descriptor of ours, above
/// the three or in its own place, or one of these.
using Standard = std::array<int, 3>;
/// The file that `Process::output` reads.
constexpr int OUTPUT = -1;
/// None: the program starts with the descriptor closed.
constexpr int CLOSED = -2;

/// Asks until the answer is yes, or the time is up.
bool eventually(const std::function<bool()>& condition, double seconds = 60);
void pause(double seconds);

/// Whether our child process has ended. It stays to be waited for.
bool hasEnded(pid_t child);
/// The signal that has ended our child process, or 0 while it runs or if it exited. It stays to be
/// waited for.
int signalThatEnded(pid_t child);

/// Another program, ended with the object at the latest, and by the kernel if this process ends
/// first, however it ends.
class Process {
public:
    /// The command runs through env, so it may begin with NAME=value settings. `atOurEnd` is the
    /// signal that the kernel sends it if this process ends before it; the kernel sends it as soon
    /// as the thread that made the object ends, so that thread must outlive the object.
    explicit Process(Lines command, Standard standard = {STDIN_FILENO, OUTPUT, OUTPUT},
                     int atOurEnd = SIGKILL);
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t id() const { return m_id; }
    /// Its stdout and stderr so far.
    std::string output() const { return contentsOf(outputFile()); }
    std::filesystem::path outputFile() const { return m_folder.path() / "output"; }
    /// Waits for it; -1 if it does not exit by itself within the time.
    int exitCode(double seconds = 60);

private:
    TempFolder m_folder;
    pid_t m_id = 0;
};

/// What `start` returns, when the programs that it starts may write files of this many bytes at
/// most, as after `ulimit -f`. The limit holds only while they start.
template <class Start>
auto withFileSizeLimit(rlim_t bytes, const Start& start) {
    struct Limit {
        explicit Limit(rlim_t most) {
            getrlimit(RLIMIT_FSIZE, &ours);
            const rlimit limited{most, ours.rlim_max};
            setrlimit(RLIMIT_FSIZE, &limited);
        }
        Limit(const Limit&) = delete;
        Limit& operator=(const Limit&) = delete;
        ~Limit() { setrlimit(RLIMIT_FSIZE, &ours); }
        rlimit ours{};
    };
    const Limit limit(bytes);
    return start();
}

/// A program that opens nothing and stops itself as soon as it runs.
constexpr const char* SELF_STOPPING = MORVEL_BUILD_DIR "/self_stopping";
/// Waits until the process has stopped, as `SELF_STOPPING` does once it has started.
bool stopsSoon(pid_t process);

/// An entry of a running process's folder in /proc.
std::string procOf(pid_t process, const std::string& entry);
/// Each open descriptor of a running process, with what it leads to.
std::map<int, std::filesystem::path> descriptorsOf(pid_t process);

}  // namespace tests
