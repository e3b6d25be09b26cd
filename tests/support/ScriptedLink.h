// The update procedures' link without an adapter, threads or real time: the simulated main
// module answers on a simulated bus, and a fake clock moves only when the procedures wait or a
// request waits for its answer. Each of the module's answers can be played otherwise, in the
// order the requests come (Script) or by what they ask (OnRequest): silent, late, copied, "not
// written"; messages from anywhere (a late copy, another node's answer) arrive when a test says.
// A request takes the first answer of its node and command that arrives while it waits, as the
// adapter's hand-over does; every other answer counts as unclaimed.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "link/ModuleLink.h"
#include "sim/SimBus.h"
#include "sim/SimMainModule.h"

namespace nalvik::test {

class TScriptedLink : public TModuleLink {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;

    // How long the module takes to answer a request it answers at once.
    static constexpr std::chrono::milliseconds AnswerDelay{2};

    explicit TScriptedLink(sim::TModuleIdentity identity = {});

    bool Connect() override;
    bool IsOffline() const override { return !Connected; }
    TExchange Transact(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, std::uint8_t dataLen,
                       const std::uint8_t* data, std::uint8_t* answer,
                       std::uint32_t replyTimeoutMs) override;
    void SendMessage(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, std::uint8_t dataLen,
                     const std::uint8_t* data, bool replyWanted, bool isReply) override;
    std::uint32_t UnclaimedAnswers(std::uint8_t src, std::uint8_t cmd) const override;

    // The fake clock: it moves on only here and while a request waits.
    TimePoint Now() const { return Time; }
    void Sleep(unsigned milliseconds);

    // A message on the bus at the given time (not before the clock's time).
    void Arrive(const TLanMsg& message, TimePoint at);
    // The module holds its board's image in every block of the passes (the configuration areas
    // aside).
    bool HoldsImage() const;

    sim::TSimMainModule Module;
    // The reactions of the module to its next requests that want an answer, one each, in order;
    // after them, OnRequest decides, and without it the module answers at once.
    std::deque<sim::TReaction> Script;
    std::function<sim::TReaction(const TLanMsg& request)> OnRequest;
    bool Plugged = true;  // Connect succeeds
    int Connects = 0;

private:
    // The bus's messages for the PC, as they arrive.
    struct TEar : sim::ISimNode {
        explicit TEar(TScriptedLink& link) : Link(link) {}
        std::uint8_t Address() const override { return PcNode; }
        void OnBusMessage(const TLanMsg& message, sim::TimePoint t, sim::TSimBus&) override {
            Link.Schedule(t, [this, message](TimePoint) { Link.Heard(message); });
        }
        TScriptedLink& Link;
    };
    void Schedule(TimePoint at, std::function<void(TimePoint)> action);
    // Runs everything due up to the time given (the clock stands there after), or up to the
    // moment a waiting request takes its answer.
    void RunUntil(TimePoint until);
    void Heard(const TLanMsg& message);
    void Put(const TLanMsg& message);

    TimePoint Time{std::chrono::hours(1)};
    bool Connected = false;
    sim::TSimBus Bus;
    TEar Ear{*this};
    std::multimap<TimePoint, std::function<void(TimePoint)>> Due;  // equal times: in order
    // The request that waits for its answer, and what it took.
    bool Waiting = false;
    TLanMsg Pending;
    bool Taken = false;
    TLanMsg Answer;
    std::array<std::array<std::uint32_t, 128>, 32> Unclaimed{};
};

}  // namespace nalvik::test
