// Tones: a sine of a given frequency and duration, played through the sound device.
#pragma once

#include <cstdint>
#include <vector>

namespace nalvik {

constexpr unsigned ToneSampleRate = 48000;

// The samples of a tone: a sine at frequencyHz for durationMs, sampleRate * durationMs / 1000
// samples of signed 16-bit mono, faded in and out over a few milliseconds so that it starts and
// ends without a click. A frequency of 0 or at or above half the rate renders silence.
std::vector<std::int16_t> RenderTone(unsigned frequencyHz, unsigned durationMs,
                                     unsigned sampleRate = ToneSampleRate);

// Plays the tone on the default sound device and returns when it has ended. Without a usable
// sound device it stays silent, prints nothing, and returns after the duration all the same.
void Beep(unsigned frequencyHz, unsigned durationMs);

}  // namespace nalvik
