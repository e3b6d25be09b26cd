// The time a programming run has taken and still needs, on a clock the test moves: made-up runs
// of a whole run's length with an uneven pace, a question that waits for the user, and a walk
// begun again. From a quarter of the run on, the time left must be within a tenth of the time
// that really remained (and a second, the display's unit).
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <vector>

#include "front/RunPace.h"

using namespace nalvik::front;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

using TTime = TRunPace::Clock::time_point;

constexpr int Maximum = 122112;
constexpr int Step = 8;

// One progress report of a made-up run: the estimate right after it, and how long really
// remained (the user's wait left out: no estimate can know of a question still to come).
struct TReport {
    TTime At;
    int Position;
    std::optional<seconds> Estimate;
    duration<double> Left;
    bool AfterBack;  // the walk had begun again: before that, nothing could know it would
};

struct TRunShape {
    const char* What;
    duration<double> PerStep;  // the mean time of one step of the bar
    double Jitter;             // each step's time varies by up to this share either way
    int HoldAt;                // position where the run waits for the user; -1: never
    duration<double> Hold;
    int BackAt;  // position where the walk begins again from BackTo; -1: never
    int BackTo;
};

std::vector<TReport> Play(const TRunShape& shape, TRunPace& pace, TTime& end) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-shape.Jitter, shape.Jitter);
    TTime now{};
    pace.Start(now);
    now += 3s;  // opening and identification, before the first report
    std::vector<TReport> reports;
    bool back = false;
    for (int position = 0;;) {
        pace.Progress(position, Maximum, now);
        reports.push_back({now, position, pace.Left(), {}, back});
        if (position == shape.HoldAt) {
            pace.Hold(now);
            now += duration_cast<nanoseconds>(shape.Hold);
            pace.Resume(now);
        }
        if (position == Maximum) break;
        if (!back && position == shape.BackAt) {
            back = true;
            position = shape.BackTo;
        } else {
            position += Step;
        }
        now += duration_cast<nanoseconds>(shape.PerStep * (1.0 + jitter(random)));
    }
    end = now;
    for (TReport& r : reports) {
        r.Left = end - r.At;
        if (shape.HoldAt >= 0 && r.Position <= shape.HoldAt) r.Left -= shape.Hold;
    }
    return reports;
}

TEST(RunPace, FromAQuarterOfTheRunTheTimeLeftIsWithinATenth) {
    const duration<double> step = duration<double>(120s) / (Maximum / Step);  // two minutes
    const int sixty = Maximum * 3 / 5 / Step * Step;
    const TRunShape shapes[] = {
        {"an even pace", step, 0.0, -1, {}, -1, 0},
        {"each step's time varying by half either way", step, 0.5, -1, {}, -1, 0},
        {"a question that waits a minute for the user at 60 %", step, 0.3, sixty, 60s, -1, 0},
        {"the walk begun again at 80 % from 50 %",
         step,
         0.3,
         -1,
         {},
         Maximum * 4 / 5 / Step * Step,
         Maximum / 2 / Step * Step},
    };
    for (const TRunShape& shape : shapes) {
        SCOPED_TRACE(shape.What);
        TRunPace pace;
        TTime end;
        const std::vector<TReport> reports = Play(shape, pace, end);
        int checked = 0;
        int worst = 0;
        for (const TReport& r : reports) {
            if (r.Position < Maximum / 4 || (shape.BackAt >= 0 && !r.AfterBack)) continue;
            ASSERT_TRUE(r.Estimate) << "no estimate at " << r.Position;
            const double truth = r.Left.count();
            const double error = std::abs(static_cast<double>(r.Estimate->count()) - truth);
            if (error > 0.1 * truth + 1.0) {
                ADD_FAILURE() << "at " << r.Position << " of " << Maximum << ": "
                              << r.Estimate->count() << " s left, really " << truth << " s";
                if (++worst == 3) break;
            }
            ++checked;
        }
        EXPECT_GT(checked, 1000) << "too few reports checked";
        EXPECT_EQ(pace.Elapsed(end), duration_cast<seconds>(end - TTime{}))
            << "the elapsed time counts the user's waits";
    }
}

TEST(RunPace, NoEstimateUntilTheRunHasShownItsPace) {
    TRunPace pace;
    EXPECT_FALSE(pace.Left()) << "before a run";
    TTime now{};
    pace.Start(now);
    EXPECT_FALSE(pace.Left()) << "before the first report";
    pace.Progress(0, Maximum, now += 5s);
    pace.Progress(Maximum / 100, Maximum, now += 1s);
    EXPECT_FALSE(pace.Left()) << "at 1 %";
    pace.Progress(Maximum / 20, Maximum, now += 4s);
    ASSERT_TRUE(pace.Left()) << "at 5 %";
    EXPECT_EQ(pace.Left()->count(), 95) << "5 s for 5 %: 95 s for the rest; the opening's 5 s "
                                           "are not the pace";
    EXPECT_EQ(pace.Elapsed(now).count(), 10);
    pace.Start(now);
    EXPECT_FALSE(pace.Left()) << "a new run starts afresh";
}

TEST(RunPace, TheTextShowsTheElapsedTimeAndTheTimeLeftOnceKnown) {
    const struct {
        seconds Elapsed;
        std::optional<seconds> Left;
        const char* Text;
    } cases[] = {
        {42s, std::nullopt, "прошло 0:42"},
        {seconds{3723}, 75s, "прошло 1:02:03, осталось ≈ 1:15"},
        {0s, 0s, "прошло 0:00, осталось ≈ 0:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(RunTimeText(c.Elapsed, c.Left), c.Text);
}

}  // namespace
