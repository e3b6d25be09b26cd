// Runs one of the project's programs as a child process with its own stdin, stdout and stderr,
// for end-to-end tests of the command-line programs.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace nalvik::test {

class TChildProcess {
public:
    // Starts program with arguments; stdin is a pipe that holds input and is then closed.
    TChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& input = "");
    ~TChildProcess();  // kills the child if it still runs
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Reads stdout until it holds a line that contains text (true), the child closes it, or
    // the limit passes.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit);
    void Signal(int signal);
    // Waits for the end and collects the rest of the output; the exit status, or -1 when the
    // child had to be killed at the limit or was ended by a signal.
    int Wait(std::chrono::milliseconds limit);

    std::string Out;
    std::string Err;

private:
    void Pump(int timeoutMs);  // moves what waits on the pipes into Out and Err

    pid_t Pid = -1;
    int OutFd = -1;
    int ErrFd = -1;
};

}  // namespace nalvik::test
