/*
 * Keeps two measures of a run: the time since Start, and PaceTime, which grows only between
 * progress reports with the waits taken out. Left divides PaceTime by the units gone forward and
 * scales that to the units remaining. Reports and holds before Start are ignored, and Start wipes
 * whatever an earlier run left.
 */
#include "front/RunPace.h"

#include <cstdio>

#include "texts/Translation.h"

namespace nalvik::front {

using std::chrono::duration_cast;
using std::chrono::seconds;

void TRunPace::Start(Clock::time_point now) {
    *this = TRunPace();
    Running = true;
    StartedAt = LastAt = now;
}

void TRunPace::Progress(int position, int maximum, Clock::time_point now) {
    if (!Running) return;
    // A hold still open ends here, or its wait would count as pace.
    Resume(now);
    // The time before the first report (opening, identification) is no pace of the blocks.
    if (Maximum > 0) {
        const Clock::duration step = now - LastAt - Held;
        if (step > Clock::duration::zero()) PaceTime += step;
        if (position > Position) Done += position - Position;
    }
    Position = position;
    Maximum = maximum;
    LastAt = now;
    Held = {};
}

void TRunPace::Hold(Clock::time_point now) {
    if (Running && !HeldSince) HeldSince = now;
}

void TRunPace::Resume(Clock::time_point now) {
    if (!HeldSince) return;
    Held += now - *HeldSince;
    HeldSince.reset();
}

seconds TRunPace::Elapsed(Clock::time_point now) const {
    return Running ? duration_cast<seconds>(now - StartedAt) : seconds{};
}

std::optional<seconds> TRunPace::Left() const {
    // Example: a first report of 0 of 1000, then 100 after 20 s: Done is 100, past the threshold
    // of 30, and 0.2 s a unit times 900 units gives 180 s.
    if (Maximum <= 0 || Done <= 0 || Done < EstimateFrom * Maximum) return std::nullopt;
    const double perUnit = std::chrono::duration<double>(PaceTime).count() / Done;
    const double left = perUnit * (Maximum > Position ? Maximum - Position : 0);
    return seconds{static_cast<long long>(left + 0.5)};
}

std::string DurationText(seconds duration) {
    // A negative duration shows as 0:00.
    const long long total = duration.count() > 0 ? duration.count() : 0;
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return text;
}

std::string RunTimeText(seconds elapsed, std::optional<seconds> left) {
    if (left) return Tr("{1} gone, ≈ {2} left", {DurationText(elapsed), DurationText(*left)});
    return Tr("{1} gone", {DurationText(elapsed)});
}

}  // namespace nalvik::front
