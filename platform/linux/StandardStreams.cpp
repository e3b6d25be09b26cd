#include "platform/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace nalvik {

void SecureStandardStreams() {
    // In order: open() takes the lowest free descriptor, so each one fills the gap it found.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace nalvik
