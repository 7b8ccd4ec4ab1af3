#include "platform/net/ProcessStart.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void beginProcess() {
    for (int place = STDIN_FILENO; place <= STDERR_FILENO; ++place) {
        if (fcntl(place, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor, so this one, while no other thread opens any.
        const int nowhere = open("/dev/null", O_RDWR);
        if (nowhere >= 0 && nowhere != place) {
            dup2(nowhere, place);
            close(nowhere);
        }
    }
    for (const int signal : WRITE_SIGNALS) std::signal(signal, SIG_IGN);
}

}  // namespace platform
