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

std::filesystem::path Descriptor(pid_t pid, int fd) {
    return "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
}

// True once one of the process's descriptors leads to path, within the limit.
bool Opened(pid_t pid, const std::filesystem::path& path, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
            std::error_code linkError;
            if (std::filesystem::read_symlink(entry.path(), linkError) == path) return true;
        }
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

    const struct {
        int Fd;
        TStreams Streams;
    } cases[] = {
        {0, {.In = TStream::Closed}},
        {1, {.Out = TStream::Closed}},
        {2, {.Err = TStream::Closed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fd);
        TChildProcess program(NALVIK_PROGRAMMER, {"--port", port, "--allow-test-images"}, "",
                              c.Streams);
        ASSERT_TRUE(Opened(program.Id(), port, 30s)) << "the adapter's line was never opened";
        std::error_code error;
        EXPECT_EQ(std::filesystem::read_symlink(Descriptor(program.Id(), c.Fd), error),
                  std::filesystem::path("/dev/null"))
            << error.message();
        program.Signal(SIGTERM);
        program.Wait(10s);
    }
}
