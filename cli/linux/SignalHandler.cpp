#include <pthread.h>
#include <csignal>

#include "cli/SignalHandler.h"

namespace nalvik::cli {

namespace {

void (*Handler)(int) = nullptr;
pthread_t HandlingThread;

// The system hands a request to whichever thread does not block it; the handler must run on the
// thread that writes the program's output, so that a quit line written by it can never land
// between that thread's lines or before one it is about to write.
void OnSignal(int signal) {
    if (!pthread_equal(pthread_self(), HandlingThread)) {
        pthread_kill(HandlingThread, signal);
        return;
    }
    Handler(signal);
}

}  // namespace

// The handler interrupts the writing thread itself, between two of its calls, so it never needs
// the lock (and could not take it there).
std::timed_mutex& OutputLineLock() {
    static std::timed_mutex lock;
    return lock;
}

// SIGINT, SIGTERM and SIGHUP (the terminal went away).
void InstallStopHandler(void (*handler)(int)) {
    Handler = handler;
    HandlingThread = pthread_self();
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a question waiting for input ends as Cancel
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

}  // namespace nalvik::cli
