/*
 * Forks and execs a program with its standard descriptors on pipes, or its stdout on a
 * pseudo-terminal, and gathers what it prints. Pump does all the reading of the pipes; WaitFor and
 * Wait call it in slices of up to 50 ms until the text, the end of output or the deadline comes.
 * OutFd and ErrFd turn -1 at end of file, which the loops take as the end of a stream. Wait reaps
 * the child and resets Pid, so Signal and the destructor then send nothing.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <string>
#include <utility>

namespace nalvik::test {

TChildProcess::TChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& input, TStreams streams) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
    // Closed before the child starts, so that its very first write finds nobody reading.
    if (streams.Out == TStream::Unread) close(std::exchange(out[0], -1));
    if (streams.Err == TStream::Unread) close(std::exchange(err[0], -1));
    int terminal = -1;
    if (streams.Out == TStream::Stalled) {
        StalledFd = posix_openpt(O_RDWR | O_NOCTTY);
        if (StalledFd < 0 || grantpt(StalledFd) != 0 || unlockpt(StalledFd) != 0) return;
        terminal = open(ptsname(StalledFd), O_RDWR | O_NOCTTY);
    }
    Pid = fork();
    if (Pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(terminal >= 0 ? terminal : out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // Left open here, in[1] would keep the child from ever seeing the end of its own stdin.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1], terminal, StalledFd})
            if (fd > STDERR_FILENO) close(fd);
        if (streams.In == TStream::Closed) close(STDIN_FILENO);
        if (streams.Out == TStream::Closed) close(STDOUT_FILENO);
        if (streams.Err == TStream::Closed) close(STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent; Wait returns 127
        // when the exec failed.
        _exit(127);
    }
    close(in[0]);
    // While the parent held a writing end, reads would never reach end of file and Pump could not
    // mark the stream closed.
    close(out[1]);
    close(err[1]);
    if (terminal >= 0) close(terminal);
    // The input is small: it fits the pipe, so writing it cannot block.
    if (!input.empty()) [[maybe_unused]]
        auto n = write(in[1], input.data(), input.size());
    close(in[1]);
    OutFd = out[0];
    ErrFd = err[0];
    if (streams.Out == TStream::Stalled) close(std::exchange(OutFd, -1));
}

TChildProcess::~TChildProcess() {
    if (Pid > 0) {
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
    }
    if (OutFd >= 0) close(OutFd);
    if (ErrFd >= 0) close(ErrFd);
    if (StalledFd >= 0) close(StalledFd);
}

std::size_t TChildProcess::StalledBytes() const {
    int bytes = 0;
    return StalledFd >= 0 && ioctl(StalledFd, FIONREAD, &bytes) == 0
               ? static_cast<std::size_t>(bytes)
               : 0;
}

void TChildProcess::Pump(int timeoutMs) {
    // poll ignores negative descriptors, so with both streams closed this is a plain sleep of
    // timeoutMs, which paces Wait's second loop.
    pollfd fds[2] = {{OutFd, POLLIN, 0}, {ErrFd, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0) return;
    for (const pollfd& f : fds) {
        // A pipe whose writers are gone may report POLLHUP alone; the read then returns 0 and the
        // end is closed below.
        if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP))) continue;
        char chunk[4096];
        const ssize_t n = read(f.fd, chunk, sizeof chunk);
        if (n > 0) {
            (f.fd == OutFd ? Out : Err).append(chunk, static_cast<std::size_t>(n));
        } else {
            close(f.fd);
            (f.fd == OutFd ? OutFd : ErrFd) = -1;
        }
    }
}

bool TChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
    return WaitFor(text, Out, OutFd, limit);
}

bool TChildProcess::WaitForErrorOutput(const std::string& text, std::chrono::milliseconds limit) {
    return WaitFor(text, Err, ErrFd, limit);
}

// collected and fd are references to members that Pump changes, so the loop sees new text and a
// closed stream. The text is sought first, so a match in the last chunk before the close still
// counts.
bool TChildProcess::WaitFor(const std::string& text, const std::string& collected, const int& fd,
                            std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (collected.find(text) == std::string::npos) {
        if (fd < 0 || std::chrono::steady_clock::now() > deadline) return false;
        Pump(50);
    }
    return true;
}

void TChildProcess::Signal(int signal) {
    if (Pid > 0) kill(Pid, signal);
}

std::filesystem::path TChildProcess::DescriptorTarget(int fd) const {
    std::error_code error;
    return std::filesystem::read_symlink(
        "/proc/" + std::to_string(Pid) + "/fd/" + std::to_string(fd), error);
}

int TChildProcess::Wait(std::chrono::milliseconds limit) {
    // One deadline covers both loops: with a limit of 1000 ms and output that ends after 300,
    // about 700 remain for the exit. Output is drained first because a child blocked on a full
    // pipe cannot exit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while ((OutFd >= 0 || ErrFd >= 0) && std::chrono::steady_clock::now() < deadline) Pump(50);
    int status = 0;
    while (waitpid(Pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(Pid, SIGKILL);
            waitpid(Pid, &status, 0);
            Pid = -1;
            return -1;
        }
        Pump(50);
    }
    Pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace nalvik::test
