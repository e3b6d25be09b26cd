// Tones through the system's own Beep, which plays the tone and returns when it has ended.
#include <windows.h>

#include "platform/Sleep.h"
#include "platform/Tone.h"

namespace nalvik {

namespace {

// The frequencies that the system's Beep accepts.
constexpr unsigned LowestHz = 37;
constexpr unsigned HighestHz = 32767;

}  // namespace

void Beep(unsigned frequencyHz, unsigned durationMs) {
    const auto started = GetTickCount64();
    if (frequencyHz >= LowestHz && frequencyHz <= HighestHz) ::Beep(frequencyHz, durationMs);
    // Without a sound device (or a frequency it cannot play) the tone still takes its time.
    const auto spent = GetTickCount64() - started;
    if (spent < durationMs) SleepMs(static_cast<unsigned>(durationMs - spent));
}

}  // namespace nalvik
