#pragma once

#include <sys/types.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace tests {

/// What the kernel says of a running process in /proc/PID/stat.
struct ProcessState {
    /// Its program's name, cut to 15 bytes.
    std::string program;
    /// 'R' running, 'S' asleep, 'T' stopped, and so on.
    char state = 0;
    pid_t parent = 0;
};

/// None once the process has gone.
inline std::optional<ProcessState> stateOf(pid_t process) {
    std::string line;
    std::getline(std::ifstream("/proc/" + std::to_string(process) + "/stat"), line);
    // "pid (program) state ppid ...", where the program's name may hold anything.
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    ProcessState state{line.substr(open + 1, close - open - 1)};
    std::istringstream(line.substr(close + 1)) >> state.state >> state.parent;
    return state;
}

}  // namespace tests
