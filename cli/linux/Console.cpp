/*
 * Console support for Linux, where escape sequences redraw the line and nothing needs restoring.
 * WriteText goes through stdio and flushes at once, while WriteToStream writes straight to the
 * descriptor, past stdio's buffer.
 */
#include <poll.h>
#include <unistd.h>
#include <cerrno>

#include "cli/Console.h"

namespace nalvik::cli {

TRedraw PrepareConsole() {
    return isatty(STDERR_FILENO) ? TRedraw::Escapes : TRedraw::None;
}

void RestoreConsole() {}

bool AloneOnItsConsole() {
    return false;  // a terminal's shell stays when the program ends
}

void WaitForAKey() {}

void WriteText(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

bool WriteToStream(std::FILE* stream, const std::string& text) {
    const int fd = fileno(stream);
    // A write may take only part of the text, so the loop resumes at done; an interrupted call is
    // simply repeated.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {  // a descriptor another program made non-blocking
            pollfd ready{fd, POLLOUT, 0};
            // Sleeps without a time limit until the descriptor is ready, instead of spinning.
            poll(&ready, 1, -1);
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

}  // namespace nalvik::cli
