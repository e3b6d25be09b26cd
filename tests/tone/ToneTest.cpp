/*
 * Checks the samples RenderTone returns for pitch, length, level and fades, and Beep for its
 * duration and its silence on stderr. The rendering tests need no sound device, as they work on
 * the samples alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Tone.h"

using namespace nalvik;

namespace {

// Frequency from the sign changes of the samples: two a period.
double MeasuredFrequency(const std::vector<std::int16_t>& samples, unsigned sampleRate) {
    int crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // Zero counts as positive, so a run of zero samples adds no crossings.
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    // With a single crossing first equals last, and the division below would be by zero.
    if (crossings < 2) return 0;
    // N crossings span N - 1 half periods. At 48000 samples a second, 2000 Hz crosses every 12
    // samples: 5 crossings span 48 samples, and 4 / 2 * 48000 / 48 gives 2000.
    return (crossings - 1) / 2.0 * sampleRate / static_cast<double>(last - first);
}

TEST(Tone, RendersTheAskedFrequencyAndLength) {
    for (const unsigned rate : {48000u, 44100u}) {
        for (const unsigned frequency : {2000u, 2500u, 3000u}) {
            const auto samples = RenderTone(frequency, 150, rate);
            EXPECT_EQ(samples.size(), static_cast<std::size_t>(rate) * 150 / 1000);
            EXPECT_NEAR(MeasuredFrequency(samples, rate), frequency, frequency * 0.01)
                << frequency << " Hz at " << rate;
        }
    }
}

TEST(Tone, StaysWithinRangeAndFadesInAndOut) {
    const auto samples = RenderTone(2500, 100, 48000);
    ASSERT_EQ(samples.size(), 4800u);
    int peak = 0;
    for (const std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 32767 / 4) << "audible";
    EXPECT_LT(peak, 32767) << "no clipping";

    // The first and last samples are near silence; the middle is at full level.
    EXPECT_LT(std::abs(samples.front()), peak / 20);
    EXPECT_LT(std::abs(samples.back()), peak / 20);
    int middlePeak = 0;
    // At 2500 Hz the samples repeat every 96 (five periods of 19.2), so these 100 hold each value
    // a steady tone takes and must reach the overall peak.
    for (std::size_t i = 2000; i < 2100; ++i)
        middlePeak = std::max(middlePeak, std::abs(static_cast<int>(samples[i])));
    EXPECT_EQ(middlePeak, peak);
}

TEST(Tone, SilenceWhereNoSineCanBeRendered) {
    // No frequency at all, exactly half the sample rate, and above half.
    for (const unsigned frequency : {0u, 24000u, 30000u}) {
        const auto samples = RenderTone(frequency, 10, 48000);
        ASSERT_EQ(samples.size(), 480u);
        for (const std::int16_t s : samples) ASSERT_EQ(s, 0) << frequency;
    }
    EXPECT_TRUE(RenderTone(2000, 0, 48000).empty());
}

// Whether a sound device exists or not, Beep lasts at least the tone and prints nothing.
TEST(Tone, BeepTakesItsDurationAndPrintsNothing) {
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    std::fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    ASSERT_GE(savedStderr, 0);
    // Swapping the descriptor, not the stream, also catches what a sound library writes straight
    // to descriptor 2.
    ASSERT_GE(dup2(fileno(capture), STDERR_FILENO), 0);

    const auto start = std::chrono::steady_clock::now();
    Beep(2000, 120);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    std::fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    // The duplicated descriptor shares its file offset with capture, so the writes have left it at
    // the end.
    std::rewind(capture);
    std::string printed;
    for (int c; (c = std::fgetc(capture)) != EOF;) printed += static_cast<char>(c);
    std::fclose(capture);

    EXPECT_GE(elapsed, std::chrono::milliseconds(120));
    EXPECT_EQ(printed, "");
}

}  // namespace
