/*
 * Asks the module for its board and firmware version and words what a run would do with them.
 * SurveyModule opens the link if needed, sends the identify query and, for boards that call for
 * it, the board check; the outcome is kept as a kind beside the raw version bytes. PlanText works
 * from those facts and the carried image alone, with no further talk to the module.
 */
#include "front/ModuleSurvey.h"

#include <array>
#include <cstdio>

#include "link/ModuleLink.h"
#include "messages/BusNodes.h"
#include "platform/Sleep.h"
#include "texts/Translation.h"
#include "update/Boards.h"
#include "update/FirmwareImages.h"
#include "update/ModuleCommands.h"

namespace nalvik::front {

using namespace module;

namespace {

using TAnswer = std::array<std::uint8_t, 14>;

// One exchange, with no retry here. The answer's bytes are to be read only after true.
bool Ask(TModuleLink& link, std::uint8_t item, std::uint8_t parameter, TAnswer& answer) {
    const std::uint8_t query[] = {item, parameter, 0, 0};
    return link
        .Transact(PcNode, MainModuleNode, CmdQuery, sizeof query, query, answer.data(),
                  ShortTimeoutMs)
        .Answered;
}

// The bytes are printed in hexadecimal: 0x05 and 0x25 give "05.25", where decimal would give 5 and
// 37.
std::string Version(std::uint8_t major, std::uint8_t minor) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X.%02X", static_cast<unsigned>(major),
                  static_cast<unsigned>(minor));
    return text;
}

}  // namespace

TModuleFacts SurveyModule(TModuleLink& link) {
    using TKind = TModuleFacts::TKind;
    TModuleFacts facts;
    // A link that is already open is used as it is, and it is left open on return.
    if (link.IsOffline() && !link.Connect()) {
        facts.Kind = TKind::NoAdapter;
        return facts;
    }
    TAnswer answer{};
    // Kind starts as NoAnswer, so the early return already says the right thing.
    if (!Ask(link, QueryIdentify, 0, answer)) return facts;
    // Copied out at once, because the board check below reuses the same buffer. They also stay set
    // when the version is refused, for PlanText to name.
    facts.Major = answer[1];
    facts.Minor = answer[2];
    facts.Board = answer[3];
    // The choice depends on the version too, so a known board can still give null here.
    const TBoard* board = UpdatableBoard(facts.Board, facts.Major, facts.Minor);
    if (!board) {
        facts.Kind = TKind::Unsupported;
        return facts;
    }
    facts.Kind = TKind::Identified;
    if (board->AsksBoardCheck) {
        // As a run does: the answer counts only when the board check confirms it.
        SleepMs(100);
        // Identified was set above and is taken back here: silence makes it NoAnswer, and an
        // answer whose second byte is not 2 makes it Unidentified.
        if (!Ask(link, QueryBoardCheck, 1, answer))
            facts.Kind = TKind::NoAnswer;
        else if (answer[1] != 2)
            facts.Kind = TKind::Unidentified;
    }
    return facts;
}

std::string PlanText(const TModuleFacts& facts) {
    using TKind = TModuleFacts::TKind;
    switch (facts.Kind) {
        case TKind::Identified: {
            const std::string has = Version(facts.Major, facts.Minor);
            // The image keeps its own version in its information block, major at offset 2 and
            // minor at 3. Put through the same format, the two texts are equal exactly when both
            // bytes are.
            const std::string gets = Version(ImageByte(facts.Board, InfoBlockAddress + 2),
                                             ImageByte(facts.Board, InfoBlockAddress + 3));
            if (has == gets)
                return Tr("Module {1}: {2}, this version will be written again",
                          {BoardName(facts.Board), has});
            return Tr("Module {1}: {2} → {3}", {BoardName(facts.Board), has, gets});
        }
        case TKind::Unsupported:
            // Unsupported covers two cases: a board the program does not know at all, and a known
            // board whose version it does not update. Only the second names the version.
            if (!FindBoard(facts.Board))
                return Tr("This program does not update a module with board {1}",
                          {BoardName(facts.Board)});
            return Tr("Module {1}: {2}, the program does not update this version",
                      {BoardName(facts.Board), Version(facts.Major, facts.Minor)});
        case TKind::Unidentified:
            return Translate("Could not read the module's version");
        case TKind::NoAnswer:
            return Translate(
                "The module did not answer: check the connection and the programming mode");
        case TKind::NoAdapter:
            break;
    }
    return Translate("The adapter is not connected: programming will not start");
}

}  // namespace nalvik::front
