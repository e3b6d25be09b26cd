// The firmware update procedures of the main module: identification, the mode query, and the
// programming run that writes the matching image, reads every block back, and commits only when
// the whole image is in the module. They run on the user-interface thread and talk to the user
// through UpdateView alone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "messages/uMessages.h"
#include "update/UpdateView.h"

namespace nalvik {

class TAdapter;

enum class TPass { Write, Verify };

class TFirmwareUpdate {
public:
    // Seams for tests: the pauses between requests and the time of day in log lines.
    using PauseFn = std::function<void(unsigned milliseconds)>;
    using TimeTextFn = std::function<std::string()>;

    TFirmwareUpdate(TAdapter& adapter, UpdateView& view);

    bool IdentifyModule();
    void QueryMode();
    void ProgramModule();
    void FinishUpdate();
    void ShowProgress(TPass pass, std::uint32_t address);
    std::uint8_t ImageByte(std::uint32_t address) const;

    // True while QueryMode or ProgramModule runs; a second start meanwhile is refused.
    bool IsRunning() const { return Running; }

    // 0 until the first successful identification, then 0x14 or 0x17.
    int BoardCode = 0;
    PauseFn Pause;
    TimeTextFn TimeText;

    // Bounds where the module could otherwise keep the procedure going for ever.
    static constexpr int UnacceptedAnswersBeforeAsking = 10;
    static constexpr int RewritesPerBlock = 5;

private:
    // One request to the main module; true when it was answered, with the answer in Answer. A
    // closed connection is opened again first, and counts as no answer when that fails.
    bool Request(std::uint8_t cmd, const std::uint8_t* data, std::uint8_t length,
                 std::uint32_t timeoutMs);
    void Send(std::uint8_t dst, std::uint8_t cmd, std::uint8_t value);
    bool AskConnection();

    // The steps of a run; each returns false when the run ends there.
    bool MarkUpdateStarted();
    bool WritePass();
    bool VerifyPass();
    bool WriteBlock(std::uint32_t address, std::uint32_t timeoutMs);
    bool BlockMatches(std::uint32_t address) const;
    // Steps over the protected range at address unless the run writes factory outputs; true
    // when it did.
    bool SkipProtected(TPass pass, std::uint32_t& address);
    // After a request of the verify pass went unanswered: true when the user's OK and a good
    // identification let the pass go on.
    bool ResumeAfterSilence();
    bool Commit();
    void RunFailed();

    std::string Stamped(const std::string& text) const { return text + TimeText(); }

    TAdapter& Adapter;
    UpdateView& View;
    std::uint8_t Answer[MaxDataLen] = {};
    bool Running = false;
};

// The percentage of a progress position, one decimal with the locale's separator: "50,0%".
std::string FormatPercent(int position, int maximum, const std::string& decimalSeparator);

}  // namespace nalvik
