/*
 * Holds what the update procedures share: the frame each one runs in, single requests to the main
 * module, and the question put to the user after silence. RunProcedure clears the results of the
 * run before, then calls the steps it is given; a step that ends the run leaves its reason in
 * LastOutcome. Request hands silence back as an empty optional and leaves it to the caller to ask
 * the user.
 */
#include "update/FirmwareUpdate.h"

#include <cstdio>
#include <string>

#include "link/ModuleLink.h"
#include "platform/LocalTime.h"
#include "platform/Sleep.h"
#include "update/FirmwareImages.h"
#include "update/ModuleCommands.h"
#include "update/UpdateTexts.h"

namespace nalvik {

using namespace module;

const char* RunOutcomeName(TRunOutcome outcome) {
    switch (outcome) {
        case TRunOutcome::None:
            return "none";
        case TRunOutcome::Completed:
            return "completed";
        case TRunOutcome::NoAdapter:
            return "no adapter";
        case TRunOutcome::Cancelled:
            return "cancelled";
        case TRunOutcome::Refused:
            return "refused";
        case TRunOutcome::Stopped:
            return "stopped";
        case TRunOutcome::NoAnswer:
            return "no answer";
        case TRunOutcome::Failed:
            return "failed";
    }
    return "unknown";
}

TFirmwareUpdate::TFirmwareUpdate(TModuleLink& link, UpdateView& view)
    : Pause(SleepMs),
      TimeText(LongTimeText),
      Now(Clock::now),
      Wait(SleepMs),
      Link(link),
      View(view) {}

std::uint8_t TFirmwareUpdate::ImageByte(std::uint32_t address) const {
    return nalvik::ImageByte(BoardCode, address);
}

std::optional<TAnswer> TFirmwareUpdate::Request(std::uint8_t cmd, const std::uint8_t* data,
                                                std::uint8_t length, std::uint32_t timeoutMs) {
    // A closed connection sends nothing: open it again, and count a failure to do so as silence.
    if (Link.IsOffline() && !Link.Connect()) return std::nullopt;
    TAnswer answer;
    const TExchange exchange =
        Link.Transact(PcNode, MainModuleNode, cmd, length, data, answer.Data.data(), timeoutMs);
    if (!exchange.Answered) return std::nullopt;
    answer.Length = exchange.AnswerLength;
    // After a second send two answers may arrive, so the caller must know that this one could
    // belong to either.
    answer.Resent = exchange.Sends > 1;
    return answer;
}

TRunOutcome TFirmwareUpdate::RunProcedure(const TRunOptions& options, std::stop_token stop,
                                          const std::function<bool()>& steps) {
    Running = true;
    Options = options;
    Stop = std::move(stop);
    LastOutcome = TRunOutcome::None;
    Marked = false;
    VersionBefore.reset();
    VersionAfter.reset();
    Mended.clear();
    View.SetPercentText("");
    // On false the outcome stays what a step recorded through Ends, or None when no step recorded
    // one.
    if (steps()) LastOutcome = TRunOutcome::Completed;
    // IdentifyModule refuses a board other than HeldBoard unless that is 0, so clearing it lets
    // the next procedure begin on another board.
    HeldBoard = 0;
    Stop = {};
    Running = false;
    return LastOutcome;
}

void TFirmwareUpdate::Send(std::uint8_t dst, std::uint8_t cmd, std::uint8_t value) {
    Link.SendMessage(PcNode, dst, cmd, 1, &value, false, false);
}

bool TFirmwareUpdate::AskConnection() {
    ++Questions;
    return View.AskOkCancel(NoAnswerText(texts::CheckConnection(), true));
}

std::string TFirmwareUpdate::NoAnswerText(const char* moduleText, bool question) const {
    const std::string device = Link.UnacknowledgedDevice();
    if (device.empty()) return moduleText;
    char text[512];
    std::snprintf(text, sizeof text, texts::AdapterSilentFormat(), device.c_str());
    // Added after formatting, so a long device name cut to fit the buffer cannot cut these words
    // off.
    return std::string(text) + (question ? texts::ThenPressOk() : "");
}

}  // namespace nalvik
