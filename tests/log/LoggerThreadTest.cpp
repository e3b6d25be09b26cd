// The log entered from two threads at once, as the receive thread and the user-interface thread
// do. Built under ThreadSanitizer in CI (-DNALVIK_SANITIZE=thread).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "LogTestUtil.h"
#include "log/Logger.h"
#include "tests/support/MessageBuilder.h"

using namespace nalvik;
using namespace std::chrono_literals;
using logtest::RunWithin;
using test::Msg;

namespace {

constexpr int PerThread = 20000;

// Runs the writers at once (started together) and joins them.
void RunTogether(const std::vector<std::function<void()>>& writers) {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (const auto& w : writers) {
        threads.emplace_back([&go, &w] {
            while (!go.load()) std::this_thread::yield();
            w();
        });
    }
    go = true;
    for (auto& t : threads) t.join();
}

// The numbers that follow a prefix in the records' texts, in record order.
std::vector<int> NumbersOf(const TLogger& log, char prefix) {
    std::vector<int> numbers;
    for (std::size_t i = 0; i < log.RecordCount(); ++i) {
        const TLogData record = log.Record(i);
        if (record.Text.starts_with(prefix)) numbers.push_back(std::stoi(record.Text.substr(2)));
    }
    return numbers;
}

}  // namespace

TEST(LoggerThreads, TwoThreadsAddingTextsLoseNothing) {
    RunWithin(240s, [] {
        TLogger log(2 * PerThread + 16);
        std::atomic<int> adds{0}, records{0}, lastMissing{0};
        // Notifications run outside the lock on the writer's thread and read the log back.
        log.OnAdd = [&](TLogger& l) {
            ++adds;
            if (!l.LastRecord()) ++lastMissing;
        };
        log.OnRecord = [&](const TLogData&) { ++records; };

        std::atomic<bool> writing{true};
        std::thread reader([&] {
            while (writing.load()) {
                const std::size_t count = log.RecordCount();
                const auto view = log.ViewPositions();
                EXPECT_LE(view.size(), log.RecordCount());
                EXPECT_LE(count, static_cast<std::size_t>(log.GetCapacity()));
            }
        });
        auto writer = [&](char prefix) {
            return [&log, prefix] {
                for (int i = 0; i < PerThread; ++i) {
                    log.AddText(std::string(1, prefix) + " " + std::to_string(i), 5);
                }
            };
        };
        RunTogether({writer('a'), writer('b')});
        writing = false;
        reader.join();

        const std::size_t total = 2 * PerThread;
        ASSERT_EQ(log.RecordCount(), total);
        EXPECT_EQ(log.GetNextId(), static_cast<std::int32_t>(total));
        for (std::size_t i = 0; i < total; ++i) {
            ASSERT_EQ(log.Record(i).Id, static_cast<std::int32_t>(i) + 1) << "at " << i;
        }
        EXPECT_EQ(log.ViewPositions().size(), total);
        EXPECT_EQ(adds.load(), static_cast<int>(total));
        EXPECT_EQ(records.load(), static_cast<int>(total));
        EXPECT_EQ(lastMissing.load(), 0);
        for (char prefix : {'a', 'b'}) {
            const std::vector<int> numbers = NumbersOf(log, prefix);
            ASSERT_EQ(numbers.size(), static_cast<std::size_t>(PerThread));
            for (int i = 0; i < PerThread; ++i) ASSERT_EQ(numbers[i], i) << prefix;
        }
    });
}

TEST(LoggerThreads, WrappingWhileTwoThreadsAdd) {
    RunWithin(240s, [] {
        constexpr int Capacity = 1000;
        constexpr int Each = 5000;
        TLogger log(Capacity);
        std::atomic<int> changes{0}, records{0};
        log.OnChange = [&](TLogger& l) {
            ++changes;
            EXPECT_GE(l.RecordCount(), 1u) << "OnChange runs after the addition is complete";
        };
        log.OnRecord = [&](const TLogData&) { ++records; };
        RunTogether({
            [&] {
                for (int i = 0; i < Each; ++i) log.AddText("rx " + std::to_string(i), 2);
            },
            [&] {  // the user-interface thread: bus messages and its own reports
                for (int i = 0; i < Each; ++i) {
                    if (i % 2) {
                        log.AddMessage(Msg(2, 1, 7, {static_cast<std::uint8_t>(i)}));
                    } else {
                        log.AddText("ui " + std::to_string(i), 3);
                    }
                }
            },
        });
        // All texts differ and none is empty, so nothing folded: every addition made a record.
        EXPECT_EQ(records.load(), 2 * Each);
        EXPECT_EQ(changes.load(), 2 * Each / Capacity - 1);
        EXPECT_EQ(log.RecordCount(), static_cast<std::size_t>(Capacity));
        EXPECT_EQ(log.GetNextId(), Capacity - 1);
    });
}
