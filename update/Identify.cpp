// Identification of the main module: its firmware version and board decide whether this program
// can update it, and which image it needs.
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/UpdateTexts.h"

namespace nalvik {

using namespace module;

bool TFirmwareUpdate::IdentifyModule() {
    static constexpr std::uint8_t Identify[] = {QueryIdentify, 0, 0, 0};
    static constexpr std::uint8_t BoardCheck[] = {QueryBoardCheck, 1, 0, 0};
    int board = 0;
    int unaccepted = 0;

    // A module that keeps sending answers this program cannot accept would hold it here for
    // ever; after a run of them it is refused with the text that fits what it answered (it did
    // answer: the connection is not to blame).
    auto mayGoOn = [&](const char* refusal) {
        if (++unaccepted < UnacceptedAnswersBeforeAsking) return true;
        View.AskOkCancel(refusal);
        return false;
    };

    for (;;) {
        Pause(10);
        if (!Request(CmdQuery, Identify, sizeof Identify, ShortTimeoutMs)) {
            unaccepted = 0;
            if (!AskConnection()) return false;
            continue;
        }
        Pause(100);
        if (Answer[3] != BoardV14 && Answer[3] != BoardV17) {
            if (!mayGoOn(texts::UnsupportedVersion)) return false;
            continue;
        }
        if (Answer[1] != SupportedMajor) {
            if (!mayGoOn(texts::UnsupportedVersion)) return false;
            continue;
        }
        if (Answer[2] < MinorFrom || Answer[2] > MinorTo) {
            View.AskOkCancel(texts::UnsupportedVersion);
            return false;
        }
        board = Answer[3];
        break;
    }

    if (board == BoardV14) {
        unaccepted = 0;
        for (;;) {
            Pause(10);
            if (!Request(CmdQuery, BoardCheck, sizeof BoardCheck, ShortTimeoutMs)) {
                unaccepted = 0;
                if (!AskConnection()) return false;
                continue;
            }
            Pause(100);
            if (Answer[1] == 1 || Answer[1] == 2) break;
            if (!mayGoOn(texts::CannotReadVersion)) return false;
        }
        if (Answer[1] == 1) board = 0;
    }

    if (board == 0) {
        View.AskOkCancel(texts::CannotReadVersion);
        return false;
    }
    BoardCode = board;
    return true;
}

}  // namespace nalvik
