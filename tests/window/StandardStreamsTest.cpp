// The window program started with one of its standard descriptors closed: whatever it opens
// first, the toolkit's own files included, must not take that number, or the adapter's line
// could receive what is written to it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/ChildProcess.h"

using namespace nalvik::test;
using namespace std::chrono_literals;

namespace {

// True once one of the program's descriptors leads to path, within the limit.
bool Opened(const TChildProcess& program, const std::filesystem::path& path,
            std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    const auto folder = "/proc/" + std::to_string(program.Id()) + "/fd";
    while (std::chrono::steady_clock::now() < end) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (program.DescriptorTarget(std::stoi(entry.path().filename())) == path) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

}  // namespace

TEST(WindowProgram, ClosedStandardDescriptorsNeverBecomeTheAdaptersLine) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TChildProcess sim(NALVIK_SIM, {});
    ASSERT_TRUE(sim.WaitForOutput("\n", 10s)) << sim.Err;
    const std::string port = sim.Out.substr(0, sim.Out.find('\n'));

    for (const auto& c : ClosedStreams) {
        SCOPED_TRACE(c.Fd);
        TChildProcess program(NALVIK_PROGRAMMER, {"--port", port, "--allow-test-images"}, "",
                              c.Streams);
        ASSERT_TRUE(Opened(program, port, 30s)) << "the adapter's line was never opened";
        EXPECT_EQ(program.DescriptorTarget(c.Fd), std::filesystem::path("/dev/null"));
        program.Signal(SIGTERM);
        program.Wait(10s);
    }
}
