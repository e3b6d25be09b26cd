// The time a programming run has taken and the time it still needs, from the pace this run has
// kept so far: the time spent per unit of progress, over every step forward. Time spent waiting
// for the user's answer at a question counts for the elapsed time but not for the pace, and a
// step back (a walk begun again) adds no progress while its time still counts, so the estimate
// errs long rather than short. Plain arithmetic on the time points given: no clock of its own.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace nalvik::front {

class TRunPace {
public:
    using Clock = std::chrono::steady_clock;

    // The run begins: nothing done yet.
    void Start(Clock::time_point now);
    // The run's progress bar stands at position of maximum.
    void Progress(int position, int maximum, Clock::time_point now);
    // The run waits for the user (a question) from now until Resume: that time is no pace.
    void Hold(Clock::time_point now);
    void Resume(Clock::time_point now);

    bool Started() const { return Running; }
    std::chrono::seconds Elapsed(Clock::time_point now) const;
    // The time still needed, once enough of the run has passed to tell its pace.
    std::optional<std::chrono::seconds> Left() const;

    // The share of the whole run done before an estimate is given: below it one slow moment
    // (the first blocks, a retry) would weigh too much.
    static constexpr double EstimateFrom = 0.03;

private:
    bool Running = false;
    Clock::time_point StartedAt{};
    Clock::time_point LastAt{};  // of the last progress
    std::optional<Clock::time_point> HeldSince;
    Clock::duration Held{};      // waiting for the user since the last progress
    Clock::duration PaceTime{};  // between progress reports, the waits left out
    long long Done = 0;          // progress units gone forward
    int Position = 0;
    int Maximum = 0;  // 0 until the first progress
};

// "1:05" or "1:02:03".
std::string DurationText(std::chrono::seconds duration);
// What the window and the command line show of it: "прошло 0:42, осталось ≈ 1:15", or only the
// elapsed part while the time left is not known.
std::string RunTimeText(std::chrono::seconds elapsed, std::optional<std::chrono::seconds> left);

}  // namespace nalvik::front
