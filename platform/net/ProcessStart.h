#pragma once

#include <array>
#include <csignal>

namespace platform {

/// The signals that would end the process at a write that cannot be done: to a pipe or a socket
/// whose reader has gone, and past the player's limit on the size of files. Ignored, each such
/// write fails with EPIPE or EFBIG, as other writes fail.
constexpr std::array<int, 2> WRITE_SIGNALS = {SIGPIPE, SIGXFSZ};

/// What each of our programs does first, before it opens anything. Each of the standard descriptors
/// that it was started without leads to /dev/null from now on, so that no file that it opens takes
/// that place, to be read as its input or written with its log. `WRITE_SIGNALS` are ignored.
void beginProcess();

}  // namespace platform
