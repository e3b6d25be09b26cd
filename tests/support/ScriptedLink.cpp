/*
 * Plays the link on one queue: whatever happens later is an action in Due, and RunUntil takes the
 * actions out by time and sets the clock to each. The module's delayed work and the messages for
 * the PC enter through Schedule; Heard then hands a message to the request waiting in Transact or
 * counts it. Nothing in Due runs until Sleep or Transact moves the clock.
 */
#include "tests/support/ScriptedLink.h"

#include <algorithm>
#include <cstring>

#include "messages/BusNodes.h"
#include "update/FirmwareImages.h"
#include "update/ModuleCommands.h"
#include "update/ProtectedRanges.h"

namespace nalvik::test {

TScriptedLink::TScriptedLink(sim::TModuleIdentity identity) : Module(identity) {
    Bus.Attach(&Module);
    Bus.SetListener(&Ear);
    Module.Later = [this](TimePoint at, std::function<void(TimePoint)> action) {
        Schedule(at, std::move(action));
    };
    Module.OnRequest = [this](const TLanMsg& request) {
        sim::TReaction reaction;
        if (!Script.empty()) {
            reaction = Script.front();
            Script.pop_front();
        } else if (OnRequest) {
            reaction = OnRequest(request);
        }
        // Added to scripted delays too: a reaction with a Delay of 50 ms becomes one of 52 ms.
        reaction.Delay += AnswerDelay;
        return reaction;
    };
    // Plugged is already true from its initializer, so a new link starts online with Connects at
    // 1.
    Connect();
}

bool TScriptedLink::Connect() {
    ++Connects;
    Connected = Plugged;
    return Connected;
}

void TScriptedLink::Schedule(TimePoint at, std::function<void(TimePoint)> action) {
    Due.emplace(std::max(at, Time), std::move(action));
}

void TScriptedLink::RunUntil(TimePoint until) {
    while (!Due.empty() && Due.begin()->first <= until && !(Waiting && Taken)) {
        // The entry leaves Due before its action runs, since the action may schedule more;
        // additions due by the same limit still run in this loop.
        auto next = Due.extract(Due.begin());
        Time = next.key();
        next.mapped()(Time);
    }
    // A taken answer stops the clock at its arrival: one that comes 2 ms into a 50 ms time-out
    // costs 2 ms.
    if (!(Waiting && Taken)) Time = std::max(Time, until);
}

void TScriptedLink::Sleep(unsigned milliseconds) {
    RunUntil(Time + std::chrono::milliseconds(milliseconds));
}

void TScriptedLink::Arrive(const TLanMsg& message, TimePoint at) {
    Schedule(at, [this, message](TimePoint) { Heard(message); });
}

bool TScriptedLink::HoldsImage() const {
    for (std::uint32_t a = module::FirstAddress; a < module::EndAddress; ++a)
        if (!IsProtectedAddress(Module.Identity.Board, a) &&
            Module.Flash[a] != ImageByte(Module.Identity.Board, a))
            return false;
    return true;
}

void TScriptedLink::Heard(const TLanMsg& message) {
    if (Waiting && !Taken && MatchesRequest(message, Pending)) {
        Answer = message;
        Taken = true;
        return;
    }
    // A second answer to the same request also ends up here. The masks keep the indices inside the
    // 32 by 128 table.
    if (message.IsReply) ++Unclaimed[message.Src & 0x1F][message.Cmd & 0x7F];
}

void TScriptedLink::Put(const TLanMsg& message) {
    Bus.Send(message, Time, nullptr);
}

TExchange TScriptedLink::Transact(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd,
                                  std::uint8_t dataLen, const std::uint8_t* data,
                                  std::uint8_t* answer, std::uint32_t replyTimeoutMs) {
    TExchange exchange;
    if (IsOffline()) return exchange;
    // The caller's buffer must hold MaxDataLen bytes and must not overlap data, which is read only
    // after this. A request that times out leaves it zeroed.
    std::memset(answer, 0, MaxDataLen);
    Pending = TLanMsg{};
    Pending.Src = src;
    Pending.Dst = dst;
    Pending.Cmd = cmd;
    Pending.ReplyWanted = 1;
    Pending.DataLen = dataLen;
    std::copy_n(data, dataLen, Pending.Data.begin());
    Waiting = true;
    Taken = false;
    // Two sends, each followed by a whole answer time-out; an answer that comes at any time
    // between the first send and the end of the second wait is taken.
    for (int send = 0; send < 2 && !Taken; ++send) {
        ++exchange.Sends;
        Put(Pending);
        RunUntil(Time + std::chrono::milliseconds(replyTimeoutMs));
    }
    // Taken stays true after an answered request; clearing Waiting keeps it from stopping the next
    // Sleep.
    Waiting = false;
    if (!Taken) return exchange;
    std::memcpy(answer, Answer.Data.data(), MaxDataLen);
    exchange.Answered = true;
    exchange.AnswerLength = Answer.DataLen;
    return exchange;
}

void TScriptedLink::SendMessage(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd,
                                std::uint8_t dataLen, const std::uint8_t* data, bool replyWanted,
                                bool isReply) {
    // Sending does not move the clock, so an answer to this message is heard only during a later
    // Sleep or Transact.
    if (IsOffline()) return;
    TLanMsg message;
    message.Src = src;
    message.Dst = dst;
    message.Cmd = cmd;
    message.ReplyWanted = replyWanted;
    message.IsReply = isReply;
    message.DataLen = dataLen;
    std::copy_n(data, dataLen, message.Data.begin());
    Put(message);
}

std::uint32_t TScriptedLink::UnclaimedAnswers(std::uint8_t src, std::uint8_t cmd) const {
    return Unclaimed[src & 0x1F][cmd & 0x7F];
}

}  // namespace nalvik::test
