// TLogFilter: one filter of the event log's view. Passes tells whether the filter lets
// a message into the view; it works in rule mode (one sender/receiver/command pattern held back)
// or in list mode (listed commands always pass, listed sender/receiver pairs are held back), and
// only for messages whose first data byte meets the data test, unless AnyData is set.
#pragma once

#include <array>
#include <cstdint>

#include "messages/BusMessage.h"

namespace nalvik {

class TLogFilter {
public:
    static constexpr int MaxListEntries = 32;  // room of Commands, PairDst and PairSrc
    using TList = std::array<std::uint8_t, MaxListEntries>;

    // False when this filter holds the message back from the view.
    bool Passes(const TLanMsg& message) const;

    // Every field one byte; flags are 0 for false and any other value for true.
    std::uint8_t RuleSrc = 0;       // sender compared in rule mode
    std::uint8_t AnyData = 0;       // applies whatever the first data byte is
    std::uint8_t AnySrc = 0;        // rule mode does not compare the sender
    std::uint8_t AnyDst = 0;        // rule mode does not compare the receiver
    std::uint8_t AnyCmd = 0;        // rule mode does not compare the command
    std::uint8_t RuleMode = 0;      // with SkipPairs and SkipCommands: rule mode
    std::uint8_t SkipPairs = 0;     // list mode lets the message through without the pair list
    std::uint8_t SkipCommands = 0;  // list mode does not consult the command list
    std::uint8_t RuleCmd = 0;       // command compared in rule mode
    std::uint8_t CommandCount = 0;  // 0 to 32 entries of Commands
    std::uint8_t PairCount = 0;     // 0 to 32 pairs of PairSrc/PairDst
    TList Commands{};               // commands that list mode always lets through
    TList PairDst{};                // receivers of the pairs that list mode holds back
    TList PairSrc{};                // senders of those pairs
    std::uint8_t RuleDst = 0;       // receiver compared in rule mode
    std::uint8_t DataMask = 0;      // mask applied to the first data byte
    std::uint8_t DataValue = 0;     // value the masked first data byte must equal
    std::uint8_t DataClear = 0;     // the masked first data byte must be 0 instead
};

}  // namespace nalvik
