// The bench's child processes: runs of this program, one per adapter, each with its stdin, stdout
// and stderr on pipes to the supervisor, out of reach of an interrupt at the person's terminal
// or console, which reaches the supervisor alone and is passed on by it once. On Linux a child
// is in a process group of its own and gets the requests as signals; on Windows it has no
// console and gets them through two named events that it watches, and a job object ends every
// child with the supervisor. Lines only: what a child writes is handed over line by line, and
// the person's answers go to it the same way.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace nalvik::cli {

// In a run that a supervisor started: calls onRequest on another thread once for its request
// to stop and once more for its request to quit, as Ctrl-C pressed twice would. Nothing where
// the requests come as signals (Linux), or where the program is not a bench's run.
void WatchSupervisorRequests(void (*onRequest)());

// The path of this program's executable, for runs of the same program.
std::string ThisProgram();

// What came from the children (and the person's input) during one Wait.
struct TChildNews {
    struct TLine {
        int Child = 0;
        bool Stderr = false;  // stdout carries a run's log lines, stderr its events
        std::string Text;
    };
    struct TEnd {
        int Child = 0;
        int Status = 0;  // the exit status, or -1 when ended by a signal
        int Signal = 0;  // the signal that ended it, or 0
    };
    std::vector<TLine> Lines;
    std::vector<TEnd> Ends;          // after every line of that child
    std::vector<std::string> Input;  // whole lines typed or piped to this program's stdin
    bool InputEnded = false;
};

class TChildRuns {
public:
    // program: what every child runs; input: the descriptor of the person's answers (stdin).
    TChildRuns(std::string program, int input);
    ~TChildRuns();  // kills and reaps every child that still runs
    TChildRuns(const TChildRuns&) = delete;
    TChildRuns& operator=(const TChildRuns&) = delete;

    // Starts the program with arguments (argv[1] onwards); its number, or -1 with the reason.
    int Start(const std::vector<std::string>& arguments, std::string& whyNot);
    // Waits at most limit for news; with readInput, this program's stdin is read too.
    TChildNews Wait(std::chrono::milliseconds limit, bool readInput);
    // One line to the child's stdin (an answer).
    void Answer(int child, const std::string& line);
    // Asks the child to stop as Ctrl-C does; again: the second request, on which it quits at
    // once (another signal or event than the first, so that the two never merge into one).
    void Interrupt(int child, bool again);
    // Ends the child at once.
    void Kill(int child);

private:
    struct TState;
    std::unique_ptr<TState> State;
};

}  // namespace nalvik::cli
