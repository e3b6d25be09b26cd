// Tones through ALSA: the rendered sine on the default sound device.
#include <alsa/asoundlib.h>

#include <mutex>

#include "platform/Sleep.h"
#include "platform/Tone.h"

namespace nalvik {

namespace {

constexpr unsigned LatencyUs = 100000;

// ALSA reports a missing device on stderr besides its return codes; a machine without sound
// is normal here, so its reports are dropped.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

class TPcm {
public:
    TPcm() {
        static std::once_flag quiet;
        std::call_once(quiet, [] { snd_lib_error_set_handler(QuietAlsaErrors); });
        // Opened without blocking, so that a device held by another program does not hold us.
        if (snd_pcm_open(&Handle, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
            Handle = nullptr;
            return;
        }
        if (snd_pcm_nonblock(Handle, 0) < 0 ||
            snd_pcm_set_params(Handle, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                               ToneSampleRate, 1, LatencyUs) < 0) {
            snd_pcm_close(Handle);
            Handle = nullptr;
        }
    }
    ~TPcm() {
        if (Handle != nullptr) snd_pcm_close(Handle);
    }
    TPcm(const TPcm&) = delete;
    TPcm& operator=(const TPcm&) = delete;

    bool IsOpen() const { return Handle != nullptr; }

    // Writes every sample; returns how many were written before a fault that recovery could
    // not mend.
    std::size_t Write(const std::vector<std::int16_t>& samples) {
        std::size_t written = 0;
        while (written < samples.size()) {
            snd_pcm_sframes_t n =
                snd_pcm_writei(Handle, samples.data() + written, samples.size() - written);
            if (n < 0) n = snd_pcm_recover(Handle, static_cast<int>(n), 1);
            if (n < 0) break;
            written += static_cast<std::size_t>(n);
        }
        return written;
    }

    void Drain() { snd_pcm_drain(Handle); }

private:
    snd_pcm_t* Handle = nullptr;
};

}  // namespace

void Beep(unsigned frequencyHz, unsigned durationMs) {
    const std::vector<std::int16_t> samples = RenderTone(frequencyHz, durationMs);
    TPcm pcm;
    std::size_t played = 0;
    if (pcm.IsOpen()) {
        played = pcm.Write(samples);
        pcm.Drain();
    }
    // What was not played still takes its time, as the tone would have.
    const std::size_t missing = samples.size() - played;
    if (missing > 0) SleepMs(static_cast<unsigned>(missing * 1000 / ToneSampleRate));
}

}  // namespace nalvik
