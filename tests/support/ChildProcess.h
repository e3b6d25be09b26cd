// Runs one of the project's programs as a child process with its own stdin, stdout and stderr,
// for end-to-end tests of the command-line programs.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace nalvik::test {

// What one of the child's standard descriptors is.
enum class TStream {
    Pipe,     // stdin: a pipe holding the input; stdout, stderr: read into Out and Err
    Unread,   // a pipe whose reading end is closed: every write fails as soon as it is made
    Stalled,  // stdout: a terminal that is never read, as one paused with Ctrl-S
    Closed,   // no descriptor at all, as after ">&-"
};

struct TStreams {
    TStream In = TStream::Pipe;
    TStream Out = TStream::Pipe;
    TStream Err = TStream::Pipe;
};

// Each standard descriptor closed in turn, for the tests that a program started so never lets a
// file it opens take that number.
struct TClosedStream {
    int Fd;
    TStreams Streams;
};
inline const TClosedStream ClosedStreams[] = {
    {0, {.In = TStream::Closed}},
    {1, {.Out = TStream::Closed}},
    {2, {.Err = TStream::Closed}},
};

class TChildProcess {
public:
    // Starts program with arguments; stdin is a pipe that holds input and is then closed.
    TChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& input = "", TStreams streams = {});
    ~TChildProcess();  // kills the child if it still runs
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Reads stdout until it holds a line that contains text (true), the child closes it, or
    // the limit passes.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit);
    // The same on stderr.
    bool WaitForErrorOutput(const std::string& text, std::chrono::milliseconds limit);
    void Signal(int signal);
    // Waits for the end and collects the rest of the output; the exit status, or -1 when the
    // child had to be killed at the limit or was ended by a signal.
    int Wait(std::chrono::milliseconds limit);

    pid_t Id() const { return Pid; }
    // What the child's descriptor fd leads to (empty when it has none).
    std::filesystem::path DescriptorTarget(int fd) const;
    // Bytes waiting to be read from a stalled stdout.
    std::size_t StalledBytes() const;

    std::string Out;
    std::string Err;

private:
    void Pump(int timeoutMs);  // moves what waits on the pipes into Out and Err
    bool WaitFor(const std::string& text, const std::string& collected, const int& fd,
                 std::chrono::milliseconds limit);

    pid_t Pid = -1;
    int OutFd = -1;
    int ErrFd = -1;
    int StalledFd = -1;
};

}  // namespace nalvik::test
