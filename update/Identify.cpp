// Identification of the main module: its firmware version and board decide whether this program
// can update it, and which image it needs.
#include <cstdio>

#include "link/ModuleLink.h"
#include "update/Boards.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/UpdateTexts.h"

namespace nalvik {

using namespace module;

bool TFirmwareUpdate::IdentifyModule() {
    static constexpr std::uint8_t Identify[] = {QueryIdentify, 0, 0, 0};
    static constexpr std::uint8_t BoardCheck[] = {QueryBoardCheck, 1, 0, 0};
    int unaccepted = 0;

    // Asks the module with the query until it gives an answer that accept() takes. Silence asks
    // the user to check the connection; a module that keeps answering what this program cannot
    // take would hold it here for ever, so after a run of such answers it is refused with the
    // text that fits what it answered.
    auto ask = [&](const std::uint8_t* query, const auto& accept,
                   const char* refusal) -> std::optional<TAnswer> {
        unaccepted = 0;
        for (;;) {
            Pause(10);
            const auto answer = Request(CmdQuery, query, 4, ShortTimeoutMs);
            if (!answer) {
                unaccepted = 0;
                if (!AskConnection()) return Ends(TRunOutcome::Cancelled), std::nullopt;
                continue;
            }
            Pause(100);
            if (accept(*answer)) return answer;
            if (++unaccepted == UnacceptedAnswersBeforeAsking) {
                View.AskOkCancel(refusal);
                return Ends(TRunOutcome::Refused), std::nullopt;
            }
        }
    };

    const auto identity = ask(
        Identify,
        [](const TAnswer& a) {
            const TBoard* row = FindBoard(a[3]);
            return row && a[1] == row->Updates.Major;
        },
        texts::UnsupportedVersion());
    if (!identity) return false;
    // A refused version is worth knowing too; a later identification in the run may be another
    // unit of the same board, so only the first counts.
    if (!VersionBefore) VersionBefore = TFirmwareVersion{(*identity)[1], (*identity)[2]};
    const TBoard& row = *FindBoard((*identity)[3]);
    if (!row.Updates.HoldsMinor((*identity)[2])) {
        View.AskOkCancel(texts::UnsupportedVersion());
        return Ends(TRunOutcome::Refused);
    }
    int board = (*identity)[3];

    if (row.AsksBoardCheck) {
        const auto check = ask(
            BoardCheck, [](const TAnswer& a) { return a[1] == 1 || a[1] == 2; },
            texts::CannotReadVersion());
        if (!check) return false;
        if ((*check)[1] == 1) board = 0;
    }

    if (board == 0) {
        View.AskOkCancel(texts::CannotReadVersion());
        return Ends(TRunOutcome::Refused);
    }
    if (HeldBoard != 0 && board != HeldBoard) {
        // Another unit answers than the one this run began with: its image is not the one
        // written, and nothing of this run may be committed to it.
        char text[320];
        std::snprintf(text, sizeof text, texts::BoardChangedFormat(), static_cast<unsigned>(board),
                      static_cast<unsigned>(HeldBoard));
        View.ShowError(text);
        return Ends(TRunOutcome::Failed);
    }
    BoardCode = board;
    return true;
}

bool TFirmwareUpdate::OpenOnModule() {
    if (!Link.Connect()) return Ends(TRunOutcome::NoAdapter);
    if (!IdentifyModule()) return false;
    HeldBoard = BoardCode;
    return true;
}

}  // namespace nalvik
