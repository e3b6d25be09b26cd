/*
 * Checks the simulated USB link on a clock of the test's own: when bytes from the line reach the
 * PC, and in which frame a write leaves. TUsbLinkRun hands the link a scheduler and a receiver;
 * the link's timed actions queue in Pending, RunUntil plays them in time order, and each delivery
 * is noted with its time. Times in the tables are microseconds after Epoch, so the speed of the
 * test machine plays no part.
 */
#include "sim/SimUsbLink.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace nalvik::sim {
namespace {

using std::chrono::microseconds;

struct TArrival {
    int AtUs;
    std::vector<std::uint8_t> Bytes;
};
struct TDelivery {
    int AtUs;
    std::vector<std::uint8_t> Bytes;
    bool operator==(const TDelivery&) const = default;
};

// Runs the link's timed actions in time order on a clock of its own and records what reaches
// the PC and when.
class TUsbLinkRun {
public:
    TUsbLinkRun()
        : Link(
              TUsbTiming{}, Epoch,
              [this](TimePoint when, std::function<void(TimePoint)> action) {
                  // Order breaks ties: actions set for the same moment run in the order they were
                  // scheduled, and none is lost as a duplicate key.
                  Pending.emplace(std::make_pair(when, Order++), std::move(action));
              },
              [this](const std::uint8_t* bytes, int count) {
                  Delivered.push_back({Us(Now), {bytes, bytes + count}});
              }) {}

    // Ahead: the line model tells of bytes when it sends them, before they are in the chip.
    void Arrive(const TArrival& a, bool ahead) {
        if (!ahead) RunUntil(At(a.AtUs));
        Link.FromLine(a.Bytes.data(), static_cast<int>(a.Bytes.size()), At(a.AtUs));
    }
    void RunUntil(TimePoint end) {
        while (!Pending.empty() && Pending.begin()->first.first <= end) {
            // The action leaves the map before it runs, because it may schedule others; one of
            // those that is due by end still runs in this loop.
            auto node = Pending.extract(Pending.begin());
            Now = node.key().first;
            node.mapped()(Now);
        }
    }
    static TimePoint At(int us) { return Epoch + microseconds(us); }
    static int Us(TimePoint t) {
        return static_cast<int>(std::chrono::duration_cast<microseconds>(t - Epoch).count());
    }

    static inline const TimePoint Epoch = TimePoint{} + std::chrono::seconds(100);
    TimePoint Now = Epoch;
    std::uint64_t Order = 0;
    std::map<std::pair<TimePoint, std::uint64_t>, std::function<void(TimePoint)>> Pending;
    std::vector<TDelivery> Delivered;
    // Declared last, so that the clock, the queue and the record its callbacks use exist before
    // the link does.
    TSimUsbLink Link;
};

const std::vector<std::uint8_t> Frame = {0x05, 0x40, 0x41, 0x0D};
const std::vector<std::uint8_t> Unended = {0x05, 0x40, 0x41};

TEST(SimUsbLink, HandsBytesToThePcAsTheChipWould) {
    const std::vector<std::uint8_t> full(62, 0x11);
    const std::vector<std::uint8_t> unendedThenFrame = {0x05, 0x40, 0x41, 0x05, 0x40, 0x41, 0x0D};
    // The expected times fit a latency timer of 5 ms and a poll each millisecond: bytes of 2300
    // run out at 7300 and go at 8000.
    const struct {
        const char* Name;
        std::vector<TArrival> Arrivals;
        std::vector<TDelivery> Expected;
    } cases[] = {
        {"the event character goes at the next poll", {{2300, Frame}}, {{3000, Frame}}},
        {"without it the latency timer runs out first", {{2300, Unended}}, {{8000, Unended}}},
        {"a later event character takes what waited along",
         {{2300, Unended}, {4100, Frame}},
         {{5000, unendedThenFrame}}},
        {"bytes after the timer ran out wait for a timer of their own",
         {{1000, Unended}, {7000, Unended}},
         {{6000, Unended}, {12000, Unended}}},
        {"a full buffer goes without the event character", {{2300, full}}, {{3000, full}}},
        {"on a frame boundary the poll is that frame's", {{4000, Frame}}, {{4000, Frame}}},
    };
    for (const auto& c : cases) {
        // Told ahead, the link hears of all arrivals before any action has run, and must still
        // deliver the same bytes at the same times.
        for (const bool ahead : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (ahead ? ", told ahead" : ", told on arrival"));
            TUsbLinkRun run;
            for (const auto& a : c.Arrivals) run.Arrive(a, ahead);
            run.RunUntil(TUsbLinkRun::At(1'000'000));
            EXPECT_EQ(run.Delivered, c.Expected);
        }
    }
}

TEST(SimUsbLink, AWriteLeavesInTheNextFrame) {
    TUsbLinkRun run;
    EXPECT_EQ(TUsbLinkRun::Us(run.Link.WriteLeaves(TUsbLinkRun::At(2300))), 3000);
    EXPECT_EQ(TUsbLinkRun::Us(run.Link.WriteLeaves(TUsbLinkRun::At(3000))), 3000);
    EXPECT_EQ(TUsbLinkRun::Us(run.Link.WriteLeaves(TUsbLinkRun::At(3001))), 4000);
}

}  // namespace
}  // namespace nalvik::sim
