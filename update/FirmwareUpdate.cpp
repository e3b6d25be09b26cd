#include "update/FirmwareUpdate.h"

#include <cstring>

#include "link/uAdapter.h"
#include "platform/LocalTime.h"
#include "platform/Sleep.h"
#include "update/FirmwareImages.h"
#include "update/ModuleCommands.h"
#include "update/UpdateTexts.h"

namespace nalvik {

using namespace module;

TFirmwareUpdate::TFirmwareUpdate(TAdapter& adapter, UpdateView& view)
    : Pause(SleepMs), TimeText(LongTimeText), Adapter(adapter), View(view) {}

std::uint8_t TFirmwareUpdate::ImageByte(std::uint32_t address) const {
    return nalvik::ImageByte(BoardCode, address);
}

bool TFirmwareUpdate::Request(std::uint8_t cmd, const std::uint8_t* data, std::uint8_t length,
                              std::uint32_t timeoutMs) {
    // A closed connection would leave AwaitingReply as the last request left it, which may read
    // as an answer: open it again, and count a failure to do so as silence.
    if (Adapter.IsOffline() && !Adapter.Connect()) {
        std::memset(Answer, 0, sizeof Answer);
        return false;
    }
    Adapter.Transact(PcNode, MainModuleNode, cmd, length, data, Answer, timeoutMs);
    return !Adapter.AwaitingReply();
}

void TFirmwareUpdate::Send(std::uint8_t dst, std::uint8_t cmd, std::uint8_t value) {
    Adapter.SendMessage(PcNode, dst, cmd, 1, &value, false, false);
}

bool TFirmwareUpdate::AskConnection() { return View.AskOkCancel(texts::CheckConnection); }

}  // namespace nalvik
