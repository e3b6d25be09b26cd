// The mode query: whether an update is under way in the module, which board and firmware it
// reports, and whether this program can update it.
#include <cstdio>

#include "link/ModuleLink.h"
#include "update/Boards.h"
#include "update/FirmwareImages.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/UpdateTexts.h"

namespace nalvik {

using namespace module;

TRunOutcome TFirmwareUpdate::QueryMode() {
    if (Running) return TRunOutcome::None;
    Running = true;
    const TRunOutcome outcome = AskMode();
    Running = false;
    return outcome;
}

TRunOutcome TFirmwareUpdate::AskMode() {
    // Without a connection there is nothing to ask: say so instead of reporting what an
    // earlier request left behind.
    if (!Link.Connect()) {
        View.ShowError(texts::ConnectSystem());
        return TRunOutcome::NoAdapter;
    }
    static constexpr std::uint8_t ReadMarker[] = {1, 0xC0, 0xFF};
    const auto marker = Request(CmdMemoryRead, ReadMarker, sizeof ReadMarker, ShortTimeoutMs);
    if (!marker) {
        View.ShowError(NoAnswerText(texts::ConnectSystem(), false));
        return TRunOutcome::NoAnswer;
    }
    View.AddLogLine((*marker)[0] == 0 ? texts::UpdateNotStarted() : texts::UpdateStarted());

    static constexpr std::uint8_t Version[] = {VersionItem};
    const auto answer = Request(CmdVersion, Version, sizeof Version, LongTimeoutMs);
    if (!answer) {
        View.AskOkCancel(NoAnswerText(texts::CheckConnection(), true));
        return TRunOutcome::NoAnswer;
    }
    const TAnswer& a = *answer;
    Pause(100);
    char line[160];
    std::snprintf(line, sizeof line,
                  Translate("PCB: V%2.2X; Current version: %2.2X.%2.2X  of %2.2X.%2.2X.20%2.2X;"),
                  a[5], a[0], a[1], a[2], a[3], a[4]);
    View.AddLogLine(line);
    const bool supported = UpdatableBoard(a[5], a[0], a[1]) != nullptr;
    View.AddLogLine(supported ? texts::UpdateAllowed() : texts::VersionNotSupported());
    // A module whose update was completed and that already holds the image's version gains
    // nothing from a run; one whose update was begun must be programmed whatever it reports.
    const std::uint8_t imageMajor = nalvik::ImageByte(a[5], InfoBlockAddress + 2);
    const std::uint8_t imageMinor = nalvik::ImageByte(a[5], InfoBlockAddress + 3);
    if (supported && (*marker)[0] == 0 && a[0] == imageMajor && a[1] == imageMinor) {
        char version[8];
        std::snprintf(version, sizeof version, "%02X.%02X", a[0], a[1]);
        char current[160];
        std::snprintf(current, sizeof current, texts::AlreadyCurrentFormat(), version);
        View.AddLogLine(current);
    }
    return TRunOutcome::Completed;
}

}  // namespace nalvik
