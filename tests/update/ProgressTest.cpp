/*
 * Checks which addresses a run leaves out, how a bar position becomes percent text, and how
 * closely the bar follows the time of a run. The first tests call the functions directly with
 * fixed values. The last one plays whole runs against a scripted link, samples the bar whenever
 * the view processes events, and compares each sample's share of the bar with its share of the
 * elapsed time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>

#include "link/Adapter.h"
#include "tests/support/RecordingView.h"
#include "tests/support/ScriptedLink.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/ProtectedRanges.h"

using namespace nalvik;
using namespace nalvik::module;

TEST(ProtectedRanges, BoundariesOfEveryRange) {
    // The cases stand on either side of the borders: 0xF43F is still protected, 0xF440 is not.
    // Addresses outside the programmed area, such as 0x10FF and 0xFF80, count as protected too.
    const std::pair<std::uint32_t, bool> cases[] = {
        {0x1100, false}, {0xF3FF, false}, {0xF400, true},  {0xF43F, true},  {0xF440, false},
        {0xF4FF, false}, {0xF500, true},  {0xF580, false}, {0xF5BF, false}, {0xF5C0, true},
        {0xF7FF, true},  {0xF800, false}, {0xF8FF, false}, {0xF900, true},  {0xF940, false},
        {0xF9FF, false}, {0xFA00, true},  {0xFA40, false}, {0xFAFF, false}, {0xFB00, true},
        {0xFB40, false}, {0xFBFF, false}, {0xFC00, true},  {0xFCFF, true},  {0xFD00, false},
        {0xFF7F, false}, {0xFF80, true},  {0x10FF, true},
    };
    for (int board : {0x14, 0x17})
        for (auto [address, protectedRange] : cases)
            EXPECT_EQ(IsProtectedAddress(board, address), protectedRange)
                << std::hex << board << " " << address;
    EXPECT_TRUE(IsProtectedAddress(0, 0x1100)) << "no board identified: nothing is written";
}

TEST(Progress, PositionsAndPercentTexts) {
    EXPECT_EQ(FormatPercent(0, ProgressMaximum, "."), "0.0%");
    EXPECT_EQ(FormatPercent(ProgressMaximum / 2, ProgressMaximum, "."), "50.0%");
    EXPECT_EQ(FormatPercent(ProgressMaximum / 2, ProgressMaximum, ","), "50,0%");
    EXPECT_EQ(FormatPercent(ProgressMaximum, ProgressMaximum, "."), "100.0%");
    EXPECT_EQ(FormatPercent(1, 3, "."), "33.3%");
    EXPECT_EQ(FormatPercent(2, 3, "."), "66.7%") << "rounded";
    // The exact value is 6.25, which binary holds without error, so the usual printf rounding of
    // halves to even would give 6.2 instead.
    EXPECT_EQ(FormatPercent(1, 16, "."), "6.3%") << "a half rounded up";
    EXPECT_EQ(FormatPercent(8, ProgressMaximum, "."), "0.0%");
    // The text reaches its end value slightly before the bar does, so 100% in the text alone does
    // not prove that a pass is complete.
    EXPECT_EQ(FormatPercent(ProgressMaximum - 8, ProgressMaximum, ","), "100,0%");
}

TEST(Progress, ShowProgressFillsHalfABarPerPassInTheUsersLocale) {
    test::TRecordingView view;
    TAdapter adapter;
    TFirmwareUpdate update(adapter, view);
    // The end of the write pass and the start of the verify pass share one position, so the bar
    // does not jump between them.
    const struct {
        TPass Pass;
        std::uint32_t Address;
        int Position;
        const char* Text;
    } cases[] = {
        {TPass::Write, FirstAddress, 0, "0.0%"},
        {TPass::Write, EndAddress, ProgressMaximum / 2, "50.0%"},
        {TPass::Verify, FirstAddress, ProgressMaximum / 2, "50.0%"},
        {TPass::Verify, EndAddress, ProgressMaximum, "100.0%"},
    };
    for (const auto& c : cases) {
        update.ShowProgress(c.Pass, c.Address);
        EXPECT_EQ(view.Position, c.Position);
        EXPECT_EQ(view.Maximum, ProgressMaximum);
        EXPECT_EQ(view.PercentText, c.Text);
    }
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the separator is the user's setting, not the C library's locale; "
                    "the Wine stage of CI runs nalvik-flash in a Russian locale for it";
#endif
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr)
        << "the set-up script generates ru_RU.UTF-8";
    update.ShowProgress(TPass::Write, EndAddress);
    // The locale holds for the whole process, so it is put back before anything else runs.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(view.PercentText, "50,0%");
}

// Each request takes the scripted module the same time, as each takes the line about the same:
// the bar's share of each pass is its share of the run's time, and the verify pass, which reads
// some blocks twice, takes more than half. At no point does the bar stray from the time.
TEST(Progress, TheBarFollowsTheRunsTimeNotItsBlockCount) {
    for (const bool factoryOutputs : {false, true}) {
        test::TScriptedLink link;
        test::TRecordingView view;
        TFirmwareUpdate update(link, view);
        // Pauses, waits and Now all go to the link, so that they and the requests are timed on one
        // clock.
        update.Pause = [&](unsigned ms) { link.Sleep(ms); };
        update.TimeText = [] { return std::string(); };
        update.Now = [&] { return link.Now(); };
        update.Wait = [&](unsigned ms) { link.Sleep(ms); };
        std::vector<std::pair<test::TScriptedLink::TimePoint, int>> samples;
        view.OnProcessEvents = [&] {
            // Samples from before the bar has a position are left out, as they have no share of
            // the bar to compare.
            if (view.Position >= 0) samples.emplace_back(link.Now(), view.Position);
        };
        TRunOptions options;
        options.FactoryOutputs = factoryOutputs;
        ASSERT_EQ(update.ProgramModule(options, {}).Outcome, TRunOutcome::Completed);

        ASSERT_GT(samples.size(), 1000u);
        const auto first = samples.front().first;
        const double all = std::chrono::duration<double>(samples.back().first - first).count();
        double worst = 0, atHalfTheBar = 0;
        for (const auto& [time, position] : samples) {
            const double elapsed = std::chrono::duration<double>(time - first).count() / all;
            worst = std::max(worst, std::abs(elapsed - double(position) / ProgressMaximum));
            // Zero stands for not found yet, so only the first sample at or past half the bar is
            // kept.
            if (atHalfTheBar == 0 && position >= ProgressMaximum / 2) atHalfTheBar = elapsed;
        }
        // The limit is a share of the whole run: in a run of 200 s the bar must stay less than 4 s
        // ahead of or behind the time.
        EXPECT_LT(worst, 0.02) << "factory outputs " << factoryOutputs;
        EXPECT_NEAR(atHalfTheBar, 0.5, 0.02) << "factory outputs " << factoryOutputs;
    }
}
