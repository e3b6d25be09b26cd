/*
 * Plays a module on the bus that keeps a firmware image in flash and answers requests about it,
 * with faults chosen through hooks. OnBusMessage is the way in: it logs a message, drops what gets
 * no answer, asks OnRequest for a reaction, has Answerable build the answer and carry out a write,
 * then sends at once or through Later. Flash, Identity and DeafUntil carry the effect of writes,
 * swaps and brownouts over to later requests. Version answers come from Identity, not from the
 * flash; RunInfoBlocksFirmware copies the one into the other.
 */
#include "sim/SimMainModule.h"

#include <algorithm>

#include "update/ProtectedRanges.h"

namespace nalvik::sim {

using namespace module;

namespace {
// Messages with these commands are recorded in Controls and get no answer, even when the sender
// wants one.
bool IsControl(std::uint8_t cmd) {
    return cmd == CmdBusControl || cmd == CmdModuleControl || cmd == CmdModuleRelease;
}
}  // namespace

TSimMainModule::TSimMainModule(TModuleIdentity identity)
    : Written(65536 / 8, false), Identity(identity) {
    // An erased flash holding the information block of the firmware the module reports.
    Flash.fill(0xFF);
    // The order is the one RunInfoBlocksFirmware reads back: version at offsets 2 and 3, date at 5
    // to 7.
    const std::uint8_t info[8] = {identity.Marker, identity.Board, identity.Major,
                                  identity.Minor,  0x02,           identity.Day,
                                  identity.Month,  identity.Year};
    std::copy(std::begin(info), std::end(info), Flash.begin() + InfoBlockAddress);
}

void TSimMainModule::HoldFirmware(const std::array<std::uint8_t, 65536>& image) {
    // XOR with a nonzero mask makes each protected byte differ from the image's, for instance 0xFF
    // becomes 0x5A. The second test keeps the information block itself a plain copy.
    for (std::uint32_t a = FirstAddress; a < InfoBlockAddress + 8u; ++a)
        Flash[a] = IsProtectedAddress(Identity.Board, a) && a < InfoBlockAddress ? image[a] ^ 0xA5
                                                                                 : image[a];
    // Must come after the loop, which has just copied the image's own marker here.
    Flash[InfoBlockAddress] = 0x00;
    RunInfoBlocksFirmware();
}

void TSimMainModule::RunInfoBlocksFirmware() {
    const auto* info = Flash.data() + InfoBlockAddress;
    Identity.Major = info[2];
    Identity.Minor = info[3];
    Identity.Day = info[5];
    Identity.Month = info[6];
    Identity.Year = info[7];
}

void TSimMainModule::ChangeBlock(std::uint16_t address) {
    // The mask is nonzero, so each byte is sure to change, and a second call on the same address
    // restores the block.
    for (int i = 0; i < 8; ++i) Flash[(address + i) & 0xFFFF] ^= 0x5A;
}

void TSimMainModule::BecomeAnotherUnit(std::uint8_t board, std::uint32_t pattern) {
    Identity.Board = board;
    Identity.BoardCheck = 2;
    for (std::uint32_t a = FirstAddress; a < InfoBlockAddress; ++a)
        Flash[a] = static_cast<std::uint8_t>((a * 2654435761u + pattern) >> 13);
    Flash[InfoBlockAddress] = 0x00;
    Flash[InfoBlockAddress + 1] = board;
    // The new unit's blocks count as unwritten, so CorruptWrite is again told of a first write for
    // each.
    std::fill(Written.begin(), Written.end(), false);
    ++Swaps;
}

void TSimMainModule::Brownout(TimePoint t, std::chrono::milliseconds powerUp,
                              const std::uint16_t* erasing) {
    DeafUntil = t + powerUp;
    ++Resets;
    if (!erasing) return;
    // Clears the offset within the row: with 64-byte rows, 0x1279 becomes 0x1240. This needs
    // RowSize to be a power of two.
    const auto row = static_cast<std::uint16_t>(*erasing & ~(RowSize - 1));
    std::fill_n(Flash.begin() + row, RowSize, 0xFF);
    ErasedRows.push_back(row);
}

void TSimMainModule::Write(std::uint16_t address, const std::uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) Flash[(address + i) & 0xFFFF] = bytes[i];
}

// Fills answer, which must come in empty because a read appends to it, and returns false when the
// request gets no answer. A write also changes the flash here, so call it once for each request.
bool TSimMainModule::Answerable(const TLanMsg& request, std::vector<std::uint8_t>& answer,
                                TReaction::Kind reaction) {
    const auto& d = request.Data;
    switch (request.Cmd) {
        case CmdQuery:
            if (request.DataLen < 1) return false;
            if (d[0] == QueryIdentify)
                answer = {0x00, Identity.Major, Identity.Minor, Identity.Board};
            else if (d[0] == QueryBoardCheck)
                answer = {0x00, Identity.BoardCheck};
            else
                answer = {0x00};
            return true;
        case CmdVersion:
            answer = {Identity.Major, Identity.Minor, Identity.Day,
                      Identity.Month, Identity.Year,  Identity.Board};
            return true;
        case CmdMemoryRead: {
            // The data is a count, then the address low byte first: 8, 0xC0, 0xFF reads eight
            // bytes from 0xFFC0. The bound on the count keeps the answer within MaxDataLen.
            if (request.DataLen < 3 || d[0] > MaxDataLen) return false;
            const std::uint16_t address = static_cast<std::uint16_t>(d[1] | (d[2] << 8));
            for (int i = 0; i < d[0]; ++i) answer.push_back(Flash[(address + i) & 0xFFFF]);
            ++BlockReads;
            return true;
        }
        case CmdMemoryWrite: {
            if (request.DataLen < 3) return false;
            const std::uint16_t address = static_cast<std::uint16_t>(d[0] | (d[1] << 8));
            if (reaction == TReaction::NotDone) {
                answer = {WriteNotDone};
                return true;
            }
            ++BlockWrites;
            answer = {WriteAcknowledged};
            // Leaves after counting the write and acknowledging it, so only a read of the flash
            // reveals that nothing was stored.
            if (reaction == TReaction::Unstored) return true;
            const int count = request.DataLen - 2;
            Write(address, &d[2], count);
            // A whole information block written is a commit: from then on the module reports
            // the firmware that block names, as it will once restarted into it.
            if (address == InfoBlockAddress && count == 8) RunInfoBlocksFirmware();
            const std::size_t block = address / 8;
            const bool first = !Written[block];
            Written[block] = true;
            // Runs after the commit above, so the version reported is taken from the bytes as they
            // were sent, even if one of them is then stored wrongly.
            const int wrong = CorruptWrite ? CorruptWrite(address, first) : NoCorruption;
            if (wrong != NoCorruption) Flash[(address + (wrong & 7)) & 0xFFFF] ^= 0x5A;
            return true;
        }
        default:
            return false;
    }
}

void TSimMainModule::OnBusMessage(const TLanMsg& message, TimePoint t, TSimBus& bus) {
    if (message.Dst != MainModuleNode && message.Dst != AllNodes) return;
    // Logging precedes the power-up check, so messages that arrive while the module is deaf still
    // appear in the records.
    Heard.push_back(message);
    if (message.Dst == MainModuleNode) Requests.push_back(message);
    if (IsControl(message.Cmd)) {
        Controls.push_back(message);
        return;
    }
    if (message.Dst == AllNodes || !message.ReplyWanted) return;
    if (t < DeafUntil) return;  // still powering up
    const TReaction reaction = OnRequest ? OnRequest(message) : TReaction{};
    // Tested before anything else in the reaction, so a swap overrides What and the brownout: the
    // request is neither carried out nor answered.
    if (reaction.SwapTo != 0) {
        BecomeAnotherUnit(reaction.SwapTo, static_cast<std::uint32_t>(Requests.size()));
        DeafUntil = t + reaction.PowerUp;
        return;
    }
    const bool brownout = reaction.PowerUp.count() > 0;
    const bool writes = message.Cmd == CmdMemoryWrite && message.DataLen >= 3 &&
                        reaction.What != TReaction::NotDone;
    if (brownout && (!writes || reaction.What == TReaction::Silent)) {
        // Cut off before it answered: a write's row is left erased.
        const auto at = static_cast<std::uint16_t>(message.Data[0] | (message.Data[1] << 8));
        Brownout(t, reaction.PowerUp, writes ? &at : nullptr);
        return;
    }
    if (reaction.What == TReaction::Silent) return;

    std::vector<std::uint8_t> data;
    // A write is stored here, before the brownout below erases its row, so the new bytes are lost
    // with the rest of the row. In the other order they would survive in it.
    if (!Answerable(message, data, reaction.What)) return;
    TLanMsg answer;
    answer.Src = MainModuleNode;
    answer.Dst = message.Src;
    answer.Cmd = message.Cmd;
    answer.IsReply = 1;
    if (brownout) {
        // Answered "written", then cut off in the row's erase.
        const auto at = static_cast<std::uint16_t>(message.Data[0] | (message.Data[1] << 8));
        Brownout(t, reaction.PowerUp, &at);
    }
    // Rounds down: eight bytes become four, and a single byte becomes none.
    if (reaction.What == TReaction::Short) data.resize(data.size() / 2);
    answer.DataLen = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), answer.Data.begin());

    // Captures answer and reaction by value because it may run after this method has returned; the
    // bus is held by reference and must still exist then. Copies count from the first sending:
    // with CopyAfter 500 µs and Copies 3 they go 500, 1000 and 1500 µs later, without calling
    // OnAnswer again.
    auto send = [this, answer, reaction, &bus](TimePoint when) {
        if (OnAnswer) OnAnswer(answer, bus, when);
        bus.Send(answer, when, this);
        if (reaction.CopyAfter.count() <= 0 || !Later) return;
        for (int copy = 1; copy <= reaction.Copies; ++copy)
            Later(when + copy * reaction.CopyAfter,
                  [this, answer, &bus](TimePoint t) { bus.Send(answer, t, this); });
    };
    // Without a schedule the delay is ignored and the answer goes out now.
    if (reaction.Delay.count() > 0 && Later)
        Later(t + reaction.Delay, send);
    else
        send(t);
}

void TSimMainModule::BroadcastStatus(std::uint8_t status, TimePoint t, TSimBus& bus) {
    TLanMsg m;
    m.Src = MainModuleNode;
    m.Dst = AllNodes;
    m.Cmd = CmdStatusBroadcast;
    m.DataLen = 1;
    m.Data[0] = status;
    bus.Send(m, t, this);
}

}  // namespace nalvik::sim
