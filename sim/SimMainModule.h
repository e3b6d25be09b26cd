// The simulated main module (node 2): 64 KiB of flash with the update marker at 0xFFC0, answering
// the query (122), version (48), memory read (90) and memory write (83) commands, recording the
// control messages (29, 119, 0), and broadcasting its status (command 7) when asked to. Its flash
// is erased in rows: a write saves its row, erases it and programs it back, so a restart in the
// middle of that leaves the whole row erased.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "messages/BusCommands.h"
#include "sim/SimBus.h"
#include "update/ModuleCommands.h"

namespace nalvik::sim {

struct TModuleIdentity {
    std::uint8_t Board = 0x17;
    std::uint8_t Major = 0x05;
    std::uint8_t Minor = 0x30;
    std::uint8_t Day = 0x23;
    std::uint8_t Month = 0x09;
    std::uint8_t Year = 0x20;
    std::uint8_t BoardCheck = 2;  // answer to query item 33: 2 accepts a V14 board, 1 refuses it
    std::uint8_t Marker = 0x00;   // update marker at start: 0x00 committed, 0xFF update begun
};

// How the module reacts to one request; the fault hooks choose it.
struct TReaction {
    // NotDone: a write answered with 7 and not carried out. Short: an answer with only the first
    // half of its data bytes. Unstored: a write answered "written" that the flash did not take.
    enum Kind { Answer, Silent, NotDone, Short, Unstored } What = Answer;
    std::chrono::microseconds Delay{0};  // answer this much later
    // Copies of the answer go on the bus, each this much after the one before, as a bus or
    // adapter that repeats a message would send them.
    std::chrono::microseconds CopyAfter{0};
    int Copies = 1;
    // A brownout in this request: the module restarts and hears nothing for PowerUp. A write is
    // cut off in its erase (after its answer, when What is Answer), leaving its row erased.
    std::chrono::milliseconds PowerUp{0};
    // Another unit of this board (0x14 or 0x17) takes the module's place on the bus: this request
    // goes unheard, and the bus is silent for PowerUp before the other unit answers.
    std::uint8_t SwapTo = 0;
};

class TSimMainModule : public ISimNode {
public:
    explicit TSimMainModule(TModuleIdentity identity = {});

    std::uint8_t Address() const override { return MainModuleNode; }
    void OnBusMessage(const TLanMsg& message, TimePoint t, TSimBus& bus) override;

    // The flash as a committed run leaves it in a module that an installer has set up: the
    // image from 0x1100 up to the information block (which reads the image's with the update
    // marker cleared), except in the configuration areas, which hold a configuration of the
    // module's own, unlike the factory one in every byte.
    void HoldFirmware(const std::array<std::uint8_t, 65536>& image);
    // The version and date the module reports become those of its information block: the
    // firmware it runs after a commit (or that it holds from the start).
    void RunInfoBlocksFirmware();
    // Every byte of the 8-byte block at address changed, as a fault of the flash would.
    void ChangeBlock(std::uint16_t address);
    // Another unit in this one's place: of the given board, committed, with a configuration and
    // an older firmware of its own (bytes drawn from pattern).
    void BecomeAnotherUnit(std::uint8_t board, std::uint32_t pattern);

    // Puts a status broadcast (command 7) on the bus.
    void BroadcastStatus(std::uint8_t status, TimePoint t, TSimBus& bus);

    // Fault hooks. OnRequest decides each answerable request's fate (default: answer at once);
    // CorruptWrite, given a block's address and whether this is its first write, returns the
    // offset in the block (0 to 7) of a byte to store wrongly, or NoCorruption.
    static constexpr int NoCorruption = -1;
    std::function<TReaction(const TLanMsg& request)> OnRequest;
    std::function<int(std::uint16_t address, bool firstWrite)> CorruptWrite;
    // Called with each answer just before it goes on the bus (after any delay); it may put
    // messages of its own on the bus first.
    std::function<void(const TLanMsg& answer, TSimBus& bus, TimePoint t)> OnAnswer;

    std::array<std::uint8_t, 65536> Flash;
    // The erase unit in bytes (a power of two, at least a block), and the first address of each
    // row that a brownout left erased, in order.
    std::uint32_t RowSize = 64;
    std::vector<std::uint16_t> ErasedRows;
    std::uint64_t Resets = 0;
    std::uint64_t Swaps = 0;
    std::vector<bool> Written;  // per 8-byte block: written at least once since the start
    TModuleIdentity Identity;
    std::vector<TLanMsg> Heard;     // every message for the module or for all, in order
    std::vector<TLanMsg> Requests;  // every message addressed to the module, in order
    std::vector<TLanMsg> Controls;  // the control messages 29, 119 and 0, in order
    std::uint64_t BlockWrites = 0;
    std::uint64_t BlockReads = 0;
    // The schedule on which delayed answers go out; set by the world.
    std::function<void(TimePoint, std::function<void(TimePoint)>)> Later;

private:
    // Restarts now: deaf until t + powerUp, and the row being erased, if any, left erased.
    void Brownout(TimePoint t, std::chrono::milliseconds powerUp, const std::uint16_t* erasing);
    bool Answerable(const TLanMsg& request, std::vector<std::uint8_t>& answer,
                    TReaction::Kind reaction);
    void Write(std::uint16_t address, const std::uint8_t* bytes, int count);

    TimePoint DeafUntil{};
};

}  // namespace nalvik::sim
