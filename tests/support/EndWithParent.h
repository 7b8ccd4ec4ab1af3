#pragma once

#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>

namespace tests {

/// For a child process, between its fork and anything else that it does, and after any change of
/// its user or group, which undoes it: asks the kernel to send it `signal` as soon as `parent`, the
/// process that forked it, ends, so that it does not outlive a test that is killed. The kernel
/// sends it at the end of the thread that forked, so that thread must last as long as the child is
/// wanted. Returns false if the parent has ended already, before the request was made; the child
/// is then to exit at once. Safe between a fork and an exec.
[[nodiscard]] inline bool endWithParent(pid_t parent, int signal = SIGKILL) {
    return prctl(PR_SET_PDEATHSIG, signal) == 0 && getppid() == parent;
}

}  // namespace tests
