// The mode query: whether an update is under way in the module, which board and firmware it
// reports, and whether this program can update it.
#include <cstdio>

#include "link/uAdapter.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/UpdateTexts.h"

namespace nalvik {

using namespace module;

void TFirmwareUpdate::QueryMode() {
    if (Running) return;
    Running = true;
    struct EndRun {
        bool& Flag;
        ~EndRun() { Flag = false; }
    } endRun{Running};

    // Without a connection there is nothing to ask: say so instead of reporting what an
    // earlier request left behind.
    if (!Adapter.Connect()) {
        View.ShowError(texts::ConnectSystem);
        return;
    }
    static constexpr std::uint8_t ReadMarker[] = {1, 0xC0, 0xFF};
    if (!Request(CmdMemoryRead, ReadMarker, sizeof ReadMarker, ShortTimeoutMs)) {
        View.ShowError(texts::ConnectSystem);
        return;
    }
    View.AddLogLine(Answer[0] == 0 ? texts::UpdateNotStarted : texts::UpdateStarted);

    static constexpr std::uint8_t Version[] = {VersionItem};
    if (!Request(CmdVersion, Version, sizeof Version, LongTimeoutMs)) {
        View.AskOkCancel(texts::CheckConnection);
        return;
    }
    Pause(100);
    char line[160];
    std::snprintf(line, sizeof line,
                  "PCB: V%2.2X; Текущая версия: %2.2X.%2.2X  от %2.2X.%2.2X.20%2.2X;", Answer[5],
                  Answer[0], Answer[1], Answer[2], Answer[3], Answer[4]);
    View.AddLogLine(line);
    const bool supported = Answer[0] == SupportedMajor && Answer[1] >= MinorFrom &&
                           Answer[1] <= MinorTo &&
                           (Answer[5] == BoardV14 || Answer[5] == BoardV17);
    View.AddLogLine(supported ? texts::UpdateAllowed : texts::VersionNotSupported);
}

}  // namespace nalvik
