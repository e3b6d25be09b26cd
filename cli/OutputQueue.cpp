/*
 * Passes texts to a writer thread, so that a slow or stuck stream does not hold up the thread that
 * queues them. Put and Offer add to a deque under a lock, the writer takes texts in order, and
 * Drain waits until all are written. Drain with a limit followed by Abandon is the way to end when
 * the reader may have stopped.
 */
#include "cli/OutputQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "cli/Console.h"

namespace nalvik::cli {

struct TOutputQueue::TState {
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<std::pair<std::FILE*, std::string>> Texts;
    // True while a text has left Texts but is not yet written; without it the queue would look
    // empty too early.
    bool Writing = false;
    bool Closing = false;
};

namespace {

void WriteQueued(const std::shared_ptr<TOutputQueue::TState>& state) {
    std::unique_lock lock(state->Lock);
    for (;;) {
        state->Changed.wait(lock, [&] { return state->Closing || !state->Texts.empty(); });
        // Reached with nothing queued only when Closing is set, so texts still waiting are written
        // before the thread ends.
        if (state->Texts.empty()) return;
        auto [stream, text] = std::move(state->Texts.front());
        state->Texts.pop_front();
        state->Writing = true;
        // Released during the write, which may block for long; Put and Pending go on meanwhile.
        lock.unlock();
        WriteToStream(stream, text);
        lock.lock();
        state->Writing = false;
        state->Changed.notify_all();
    }
}

}  // namespace

TOutputQueue::TOutputQueue() : State(std::make_shared<TState>()) {
    // Detached, as a writer stuck in a write could not be joined; its own shared_ptr keeps the
    // state alive after the queue is gone.
    std::thread([state = State] { WriteQueued(state); }).detach();
}

TOutputQueue::~TOutputQueue() {
    std::unique_lock lock(State->Lock);
    // Waits without limit for the last text, unless Abandon has already set Closing.
    State->Changed.wait(
        lock, [&] { return State->Closing || (State->Texts.empty() && !State->Writing); });
    State->Closing = true;
    State->Changed.notify_all();
    // The writer ends once it sees Closing with nothing queued; it holds the state itself.
}

void TOutputQueue::Put(std::FILE* stream, std::string text) {
    std::lock_guard lock(State->Lock);
    // After Abandon texts are dropped without notice.
    if (State->Closing || text.empty()) return;
    State->Texts.emplace_back(stream, std::move(text));
    State->Changed.notify_all();
}

bool TOutputQueue::Offer(std::FILE* stream, std::string text) {
    std::lock_guard lock(State->Lock);
    // Accepts a text only when the writer is idle, for output that is better skipped than shown
    // late.
    if (State->Closing || State->Writing || !State->Texts.empty()) return false;
    State->Texts.emplace_back(stream, std::move(text));
    State->Changed.notify_all();
    return true;
}

std::size_t TOutputQueue::Pending() const {
    std::lock_guard lock(State->Lock);
    // Counts the text being written too, so 0 means that nothing is outstanding.
    return State->Texts.size() + (State->Writing ? 1 : 0);
}

bool TOutputQueue::Drain(std::chrono::milliseconds limit) {
    std::unique_lock lock(State->Lock);
    return State->Changed.wait_for(lock, limit,
                                   [&] { return State->Texts.empty() && !State->Writing; });
}

void TOutputQueue::Drain() {
    std::unique_lock lock(State->Lock);
    State->Changed.wait(lock, [&] { return State->Texts.empty() && !State->Writing; });
}

void TOutputQueue::Abandon() {
    std::lock_guard lock(State->Lock);
    // Drops only what is still queued; a write under way is not interrupted.
    State->Texts.clear();
    State->Closing = true;
    State->Changed.notify_all();
}

}  // namespace nalvik::cli
