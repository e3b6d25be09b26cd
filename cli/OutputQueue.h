// Output written on a thread of its own, so that a reader that stops reading (a terminal paused
// with Ctrl-S, a pager, a full pipe) never stops the program's own work. What must arrive (log
// lines, records, messages) is queued however long the reader keeps away; what only pictures
// the moment (a redrawn table, a progress event) is written only when nothing waits before it,
// and otherwise dropped, since the next picture replaces it.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace nalvik::cli {

class TOutputQueue {
public:
    TOutputQueue();
    // Waits until everything queued is written, unless abandoned.
    ~TOutputQueue();
    TOutputQueue(const TOutputQueue&) = delete;
    TOutputQueue& operator=(const TOutputQueue&) = delete;

    // text to stream, after everything queued before it (nothing when empty).
    void Put(std::FILE* stream, std::string text);
    // text to stream only when the writer is idle; false when dropped.
    bool Offer(std::FILE* stream, std::string text);
    // Whole texts waiting, the one being written included.
    std::size_t Pending() const;
    // Waits until everything queued is written, at most limit; true when it was.
    bool Drain(std::chrono::milliseconds limit);
    void Drain();
    // Gives up what is still queued: the writer may wait for ever on a reader that never reads
    // again, and is left to the end of the process.
    void Abandon();

    struct TState;  // shared with the writer, which may outlive the queue when abandoned

private:
    std::shared_ptr<TState> State;
};

}  // namespace nalvik::cli
