#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>

namespace platform {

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
