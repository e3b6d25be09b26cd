// Unsolicited bus messages, taken off ReceivedQueue on the user-interface thread: command-1
// requests are answered at once, repeated status broadcasts are recognised, the handler sees
// each message, and what no filter drops goes to the log sink.
#include "link/Adapter.h"
#include "messages/BusNodes.h"

namespace nalvik {

std::uint8_t LastStatusByte = 0;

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
        fresh = folded != LastStatusByte;
        LastStatusByte = folded;
    }

    if (OnMessage) OnMessage(*this, m, handled);
    if (handled || IsDropped(m)) return;
    if (OnLogMessage && fresh) OnLogMessage(m);
}

bool TAdapter::IsDropped(const TLanMsg& m) const {
    if (m.Dst == AllNodes && IgnoredCommands.test(m.Cmd)) return true;
    if (m.Src == 24 && m.Cmd == 65) return true;
    if (m.Cmd == 4 &&
        ((m.Src == 2 && m.Dst == 1) || (m.Src == 2 && m.Dst == 14) || (m.Src == 14 && m.Dst == 2)))
        return true;
    if (m.Src == 25 && (m.Cmd == 3 || m.Cmd == 0 || m.Cmd == 112 || m.Cmd == 120)) return true;
    // Judge only the bytes this message carries: a fifth data byte it lacks counts as 0, rather
    // than whatever an earlier message left in the queue slot.
    const std::uint8_t fifth = m.DataLen >= 5 ? m.Data[4] : 0;
    if (m.Src == 25 && m.Cmd == 113 && (fifth & 0x0F) != 0) return true;
    return false;
}

}  // namespace nalvik
