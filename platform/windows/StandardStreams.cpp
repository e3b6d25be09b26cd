#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/StandardStreams.h"

namespace nalvik {

// Windows has no SIGPIPE: a write to a pipe that nobody reads fails by itself. The console's code
// page is the command line's to set, and to give back (cli/windows/Console.cpp).
void SecureStandardStreams() {
    // In order: _open() takes the lowest free descriptor, so each one fills the gap it found.
    for (int fd = 0; fd <= 2; ++fd)
        if (_get_osfhandle(fd) == -1) _open("NUL", _O_RDWR);
}

}  // namespace nalvik
