// Unsolicited bus messages, taken off ReceivedQueue on the user-interface thread: command-1
// requests are answered at once, repeated status broadcasts are recognised, the handler sees
// each message, and what no filter drops goes to the log sink.
#include <algorithm>
#include <iterator>

#include "link/Adapter.h"
#include "link/AdapterNotifications.h"
#include "messages/BusCommands.h"
#include "messages/BusMessage.h"
#include "messages/LogDropRules.h"
#include "messages/MsgList.h"
#include "platform/NotifyWindow.h"

namespace nalvik {

namespace {

// Folds a command-7 broadcast with one or two data bytes into one byte: bit 0 of the second data
// byte becomes bit 5. Other lengths take no part in the repeat test.
bool FoldStatus(const TLanMsg& m, std::uint8_t& folded) {
    if (m.DataLen == 1) {
        folded = m.FirstDataByte();
        return true;
    }
    if (m.DataLen == 2) {
        folded = m.FirstDataByte() | ((m.Data[1] & 1) ? 0x20 : 0);
        return true;
    }
    return false;
}

}  // namespace

bool TAdapter::PopReceived(TLanMsg*& message) {
    if (Received->IsEmpty()) return false;
    message = &Received->Items(Received->ReadIndex());
    Received->AdvanceRead();
    return true;
}

std::intptr_t TAdapter::NotifyWndProc(std::uint32_t msg, std::uintptr_t wParam,
                                      std::intptr_t lParam) {
    switch (msg) {
        case WM_LANMSG:
            if (wParam == 1) DispatchReceived();
            return 0;
        case WM_RECONNECT:
            try {
                Suspended = false;
                Connect();
            } catch (...) {
                // Connect reports its own outcome; nothing escapes the window procedure.
            }
            return 0;
        default:
            return DefaultProcedure(msg, wParam, lParam);
    }
}

std::intptr_t TAdapter::DefaultProcedure(std::uint32_t msg, std::uintptr_t wParam,
                                         std::intptr_t lParam) {
    return TNotifyWindow::DefaultProcedure(msg, wParam, lParam);
}

void TAdapter::DispatchReceived() {
    bool handled = false;
    TLanMsg* taken = nullptr;
    if (!PopReceived(taken)) return;
    TLanMsg& m = *taken;

    if (m.Cmd == CmdAcknowledgeRequest && m.ReplyWanted)
        SendReply(PcNode, m.Src, m.Cmd, false, true);

    bool fresh = true;
    std::uint8_t folded;
    if (m.Dst == AllNodes && m.Cmd == CmdStatusBroadcast && FoldStatus(m, folded)) {
        fresh = folded != LastStatus;
        LastStatus = folded;
    }

    if (OnMessage) OnMessage(*this, m, handled);
    if (handled || IsDropped(m)) return;
    if (OnLogMessage && fresh) OnLogMessage(m);
}

bool TAdapter::IsDropped(const TLanMsg& m) const {
    const auto matches = [&m](const TLogDropRule& r) {
        return (r.Src == AnyNode || r.Src == m.Src) && (r.Dst == AnyNode || r.Dst == m.Dst) &&
               r.Cmd == m.Cmd && (!r.Also || r.Also(m));
    };
    return std::any_of(std::begin(LogDropRules), std::end(LogDropRules), matches);
}

}  // namespace nalvik
