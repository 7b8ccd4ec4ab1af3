#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

/// Starts a program as the game starts every program: with the three descriptors given, in any
/// order and from any places, as its standard input, output and error, and none other of ours;
/// with the default action for the signals that the game ignores (`WRITE_SIGNALS`); and with the
/// soft limit of open files that the game was started with, whatever the game has raised its own
/// to since. A command whose first word has no slash is looked up on PATH. Returns the process's id
/// once it runs the program. Throws `std::system_error` if it cannot.
pid_t startProgram(const std::vector<std::string>& command,
                   std::array<int, 3> standard = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO});

/// A running program with a socket as its standard input, and none of our other descriptors.
/// Destroying the object kills and reaps the process.
class ChildProcess {
public:
    /// Throws `std::system_error` if the program cannot be started.
    explicit ChildProcess(const std::filesystem::path& program);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Bounds the processor time and address space, and forbids a core dump.
    void limit(std::chrono::seconds cpuTime, std::size_t memoryBytes) const;

    /// Our end of the socket.
    [[nodiscard]] int socket() const { return m_socket; }

    /// Makes every present and future use of the socket fail. Any thread may call it.
    void hangUp() const;

private:
    pid_t m_pid = 0;
    int m_socket = -1;
};

}  // namespace platform
