// The monitor command in this process, on the simulated world, so that the test can pull the
// adapter's cable and plug it in again.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/BackendChoice.h"
#include "cli/Monitor.h"
#include "sim/SimWorld.h"
#include "tests/support/ChildProcess.h"

using namespace nalvik;
using namespace nalvik::cli;
using namespace std::chrono_literals;

namespace {

// Reads the file by its name while the monitor may still have it open for writing, so it returns
// what has reached the file so far; a file that cannot be read gives an empty text.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Goes on one character after each find, so overlapping parts would count too.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

// Walks through a loss in steps driven from the function given to Run: traffic is seen, the cable
// pulled, the loss told, the cable plugged in, the return told, new traffic seen. That function
// returns false to go on and true to end the monitor.
TEST(Monitor, SaysALostAdapterOpensItAgainAndGoesOn) {
    const auto dir = std::filesystem::path(testing::TempDir());
    const auto outPath = dir / "monitor-out.txt";
    const auto errPath = dir / "monitor-err.txt";
    std::FILE* out = std::fopen(outPath.c_str(), "w");
    std::FILE* err = std::fopen(errPath.c_str(), "w");
    ASSERT_TRUE(out && err);

    TBackendChoice choice;
    choice.Simulate = true;
    choice.Sim.TrafficMs = 20;
    const std::string found = "status 10: adapter found";
    const std::string broadcast = "Main module (2) -> all (0) cmd 7";
    {
        TConsoleView view(stdin, out, err, TRedraw::None);
        front::TAdapterSession session(AdapterChoice(choice));
        TMonitor monitor(session, out, view);
        const front::TOpenOutcome opened = session.Open();
        ASSERT_EQ(opened.Kind, front::TOpenKind::Opened) << opened.Reason;

        // Each step waits for what the monitor must say, then acts.
        int step = 0;
        std::size_t broadcastsWhenBack = 0;
        // Without this limit a message that does not come would keep Run going for good.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        monitor.Run([&] {
            const std::string said = ReadText(outPath);
            const std::string noted = ReadText(errPath);
            if (std::chrono::steady_clock::now() > deadline) return true;
            switch (step) {
                case 0:
                    if (said.find(broadcast) == std::string::npos) return false;
                    session.World()->Unplug();
                    break;
                case 1:
                    if (noted.find("stopped answering or was lost") == std::string::npos)
                        return false;
                    session.World()->Replug();
                    break;
                case 2:
                    if (noted.find("the adapter is back") == std::string::npos) return false;
                    // Broadcasts from before the loss are in the file already, so only a larger
                    // count proves that traffic came back.
                    broadcastsWhenBack = Count(said, broadcast);
                    break;
                default:
                    return Count(said, broadcast) > broadcastsWhenBack;  // traffic goes on
            }
            ++step;
            return false;
        });
        // Three steps move it on to 3, where it stays; a lower number tells which message did not
        // come.
        EXPECT_EQ(step, 3) << "stuck at this step";
    }
    std::fclose(out);
    std::fclose(err);

    const std::string said = ReadText(outPath);
    // The first opening wrote "adapter found" already, so the second one is looked for only after
    // the loss.
    const auto lostAt = said.find("status 2: adapter not found");
    ASSERT_NE(lostAt, std::string::npos) << said;
    EXPECT_NE(said.find(found, lostAt), std::string::npos) << "found again after the loss";
    const std::string noted = ReadText(errPath);
    EXPECT_NE(noted.find("check its USB cable; opening it again every second"), std::string::npos)
        << noted;
    // Why it cannot be opened, as the windows say it, not in the driver layer's words.
    EXPECT_NE(noted.find("cannot be opened yet: adapter \"Tavrin USB adapter\" not found. "
                         "Connect the adapter"),
              std::string::npos)
        << noted;
}

TEST(Monitor, OneTerminationRequestEndsItWhileNobodyReadsItsOutput) {
    // stdout is a terminal that fills up and is never read, as one paused with Ctrl-S.
    const auto logPath = std::filesystem::path(testing::TempDir()) / "monitor-stalled.log";
    // The log file is added to, not replaced, so an earlier run's closing line could pass for this
    // one's.
    std::filesystem::remove(logPath);
    test::TChildProcess monitor(
        NALVIK_FLASH, {"monitor", "--simulate", "--traffic-ms", "1", "--log", logPath.string()}, "",
        {.Out = test::TStream::Stalled});
    // The hint about Ctrl-C shows that the monitor is running before its terminal is watched.
    ASSERT_TRUE(monitor.WaitForErrorOutput("Ctrl-C", 30s)) << monitor.Err;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Full: no longer growing while the traffic goes on.
    std::size_t bytes = 0;
    auto grew = std::chrono::steady_clock::now();
    // Full means at least 1000 bytes and no growth for 1 s; with traffic every millisecond a pause
    // that long is not a lull.
    while (std::chrono::steady_clock::now() < deadline &&
           (bytes < 1000 || std::chrono::steady_clock::now() - grew < 1s)) {
        std::this_thread::sleep_for(20ms);
        if (const std::size_t now = monitor.StalledBytes(); now != bytes) {
            bytes = now;
            grew = std::chrono::steady_clock::now();
        }
    }
    ASSERT_GE(bytes, 1000u) << "the terminal never filled";

    const auto signalled = std::chrono::steady_clock::now();
    monitor.Signal(SIGTERM);
    // Wait allows 10 s beyond the limit and the next check only 5 s, so an exit that comes late is
    // still seen and measured.
    EXPECT_EQ(monitor.Wait(TMonitor::DrainLimit + 10s), 0) << monitor.Err;
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, TMonitor::DrainLimit + 5s);
    const std::string log = ReadText(logPath);
    EXPECT_TRUE(log.ends_with("monitor: exit 0\n")) << log;
}
