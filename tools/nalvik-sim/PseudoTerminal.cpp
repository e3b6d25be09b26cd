/*
 * Opens a master and slave pair and moves bytes through the master. The constructor sets the slave
 * raw and the master non-blocking before Read or Write can run; both turn a failure into a count
 * of 0, whereas setup failures throw.
 */
#include "tools/nalvik-sim/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace nalvik::sim {

namespace {

// Takes the reason from errno, so it must directly follow the call that failed.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

TPseudoTerminal::TPseudoTerminal() {
    Master = posix_openpt(O_RDWR | O_NOCTTY);
    if (Master < 0) Fail("cannot open a pseudo-terminal");
    if (grantpt(Master) != 0 || unlockpt(Master) != 0) Fail("cannot unlock the pseudo-terminal");
    const char* name = ptsname(Master);
    if (!name) Fail("cannot name the pseudo-terminal");
    Path = name;
    Slave = open(Path.c_str(), O_RDWR | O_NOCTTY);
    if (Slave < 0) Fail("cannot open " + Path);
    termios raw{};
    if (tcgetattr(Slave, &raw) != 0) Fail("cannot read the settings of " + Path);
    // Raw mode turns off echo and line editing; with echo on, bytes written to the master would
    // come back to Read.
    cfmakeraw(&raw);
    if (tcsetattr(Slave, TCSANOW, &raw) != 0) Fail("cannot make " + Path + " raw");
    const int flags = fcntl(Master, F_GETFL);
    if (flags < 0 || fcntl(Master, F_SETFL, flags | O_NONBLOCK) != 0)
        Fail("cannot make the pseudo-terminal non-blocking");
}

TPseudoTerminal::~TPseudoTerminal() {
    if (Slave >= 0) close(Slave);
    if (Master >= 0) close(Master);
}

int TPseudoTerminal::Read(std::uint8_t* buffer, int size, int timeoutMs) {
    pollfd wait{Master, POLLIN, 0};
    // A timeout and a failed or interrupted poll both give 0, so the caller simply tries again.
    if (poll(&wait, 1, timeoutMs) <= 0) return 0;
    const ssize_t n = read(Master, buffer, static_cast<std::size_t>(size));
    return n > 0 ? static_cast<int>(n) : 0;
}

int TPseudoTerminal::Write(const std::uint8_t* bytes, int count) {
    const ssize_t n = write(Master, bytes, static_cast<std::size_t>(count));
    return n > 0 ? static_cast<int>(n) : 0;
}

}  // namespace nalvik::sim
