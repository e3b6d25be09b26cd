/*
 * Computes a sine sample by sample into a zero-filled buffer, scaling both ends by a raised-cosine
 * fade.
 */
#include "platform/Tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nalvik {

namespace {

constexpr double Amplitude = 0.4 * 32767;  // loud enough to hear, well clear of clipping
constexpr unsigned FadeMs = 5;

}  // namespace

std::vector<std::int16_t> RenderTone(unsigned frequencyHz, unsigned durationMs,
                                     unsigned sampleRate) {
    // Widened to 64 bits because the product can pass 32: 48000 Hz for 100,000 ms is 4.8 billion.
    const std::size_t count = static_cast<std::uint64_t>(sampleRate) * durationMs / 1000;
    std::vector<std::int16_t> samples(count, 0);
    if (frequencyHz == 0 || 2ull * frequencyHz >= sampleRate) return samples;

    // At 48000 Hz the fade is 240 samples; a 10 ms tone of 480 samples cuts it to 120, so the two
    // fades never overlap.
    const std::size_t fade =
        std::min<std::size_t>(static_cast<std::uint64_t>(sampleRate) * FadeMs / 1000, count / 4);
    const double step = 2 * std::numbers::pi * frequencyHz / sampleRate;
    for (std::size_t i = 0; i < count; ++i) {
        double gain = 1;
        const std::size_t edge = std::min(i, count - 1 - i);
        if (edge < fade) gain = 0.5 - 0.5 * std::cos(std::numbers::pi * edge / fade);
        samples[i] = static_cast<std::int16_t>(std::lround(Amplitude * gain * std::sin(step * i)));
    }
    return samples;
}

}  // namespace nalvik
