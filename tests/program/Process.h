#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace tests {

using Lines = std::vector<std::string>;

/// Asks until the answer is yes, or the time is up.
bool eventually(const std::function<bool()>& condition, double seconds = 60);
void pause(double seconds);

/// Another program, ended with the object at the latest.
class Process {
public:
    /// The command runs through env, so it may begin with NAME=value settings.
    explicit Process(Lines command);
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    pid_t id() const { return m_id; }
    /// Its stdout and stderr so far.
    std::string output() const { return contentsOf(m_folder.path() / "output"); }
    /// Waits for it; -1 if it does not exit by itself within the time.
    int exitCode(double seconds = 60);

private:
    TempFolder m_folder;
    pid_t m_id = 0;
};

}  // namespace tests
