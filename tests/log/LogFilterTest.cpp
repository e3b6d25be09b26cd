/*
 * Runs a table of messages through TLogFilter::Passes, which decides whether a message is shown or
 * held back. With RuleMode and both skip flags set, a single rule on sender, receiver, command and
 * first data byte holds messages back. Otherwise the filter works from its lists, where a listed
 * command passes even if its sender and receiver form a listed pair. The helpers build one filter
 * for each situation, and the test varies them a field at a time.
 */
#include <gtest/gtest.h>

#include <optional>

#include "LogTestUtil.h"
#include "log/LogFilter.h"
#include "tests/support/MessageBuilder.h"

using namespace nalvik;
using test::Msg;

namespace {

using Opt = std::optional<std::uint8_t>;

// Rule mode (RuleMode, SkipPairs, SkipCommands set) holding back src -> dst with cmd; an empty
// field matches any value. AnyData set: the data test plays no part.
TLogFilter RuleFilter(Opt src, Opt dst, Opt cmd) {
    TLogFilter f;
    f.RuleMode = f.SkipPairs = f.SkipCommands = 1;
    f.AnyData = 1;
    f.AnySrc = !src;
    f.AnyDst = !dst;
    f.AnyCmd = !cmd;
    // The 0 stored for an empty field is a filler; the matching Any flag keeps it from being
    // compared.
    f.RuleSrc = src.value_or(0);
    f.RuleDst = dst.value_or(0);
    f.RuleCmd = cmd.value_or(0);
    return f;
}

// List mode: the worked example: commands {7} always pass, the pair 2 -> 1 is held back.
TLogFilter ListFilter() {
    // Shows the order of the two lists: 2 -> 1 with command 7 passes, with command 8 it is held
    // back. Pairs have a direction, so 1 -> 2 with command 8 passes.
    TLogFilter f;
    f.AnyData = 1;
    f.Commands[0] = 7;
    // The counts say how many slots are in use; a slot filled without raising its count would not
    // take part.
    f.CommandCount = 1;
    f.PairSrc[0] = 2;
    f.PairDst[0] = 1;
    f.PairCount = 1;
    return f;
}

// Holds back every message that the data test concerns.
TLogFilter DataFilter(std::uint8_t mask, std::uint8_t value, bool clear) {
    // Sender, receiver and command match anything, which leaves the decision to the data byte
    // alone.
    TLogFilter f = RuleFilter({}, {}, {});
    f.AnyData = 0;
    // The masked byte is compared with the value: under mask 0x0F and value 5, 0x25 gives 5 and is
    // held back, while 0x50 gives 0 and passes. With clear set the masked bits must be 0 and the
    // value is ignored, as the 0x77 rows show.
    f.DataMask = mask;
    f.DataValue = value;
    f.DataClear = clear;
    return f;
}

TLanMsg WithFirstByteBeyondData(std::uint8_t b) {
    TLanMsg m = Msg(2, 1, 7);
    m.Data[0] = b;  // DataLen 0: the filter still reads the first data byte
    return m;
}

struct Case {
    const char* name;
    TLogFilter filter;
    TLanMsg message;
    bool passes;
};

}  // namespace

TEST(LogFilter, PassesOrHoldsBack) {
    // With the pair list skipped, 2 -> 1 with command 8 passes.
    TLogFilter skipPairs = ListFilter();
    skipPairs.SkipPairs = 1;
    // With the command list skipped, command 7 no longer rescues a message of the listed pair.
    TLogFilter skipCommands = ListFilter();
    skipCommands.SkipCommands = 1;
    // RuleMode without both skip flags has no effect: the filter stays in list mode.
    TLogFilter ruleModeAlone = RuleFilter({}, {}, {});
    // The rule fields still match everything, so 3 -> 1 passing proves that the rule is not
    // consulted.
    ruleModeAlone.SkipPairs = ruleModeAlone.SkipCommands = 0;
    ruleModeAlone.PairSrc[0] = 2;
    ruleModeAlone.PairDst[0] = 1;
    ruleModeAlone.PairCount = 1;
    TLogFilter ruleModeOneSkip = RuleFilter({}, {}, {});
    // SkipPairs stays set. One skip flag is not enough for rule mode, so the match-all rule holds
    // nothing back.
    ruleModeOneSkip.SkipCommands = 0;
    TLogFilter secondPair = ListFilter();
    secondPair.PairSrc[1] = 5;
    secondPair.PairDst[1] = 0;
    secondPair.PairCount = 2;
    // The values 2 and 0x80 have their lowest bit clear, so testing a flag for 1 or for that bit
    // would fail this row.
    TLogFilter flagsAnyNonZero = RuleFilter(Opt{}, 1, 4);
    flagsAnyNonZero.RuleMode = 0xFF;
    flagsAnyNonZero.SkipPairs = 2;
    flagsAnyNonZero.SkipCommands = 0x80;

    const Case cases[] = {
        {"all-zero filter, plain", TLogFilter{}, Msg(2, 1, 4, {5}), true},
        {"all-zero filter, broadcast", TLogFilter{}, Msg(0, 0, 0), true},
        {"all-zero filter, data", TLogFilter{}, Msg(31, 31, 127, {0xFF, 1}), true},

        {"rule: to 1 with 4 held", RuleFilter({}, 1, 4), Msg(2, 1, 4), false},
        {"rule: any sender", RuleFilter({}, 1, 4), Msg(9, 1, 4, {3}), false},
        {"rule: other command", RuleFilter({}, 1, 4), Msg(2, 1, 5), true},
        {"rule: other receiver", RuleFilter({}, 1, 4), Msg(2, 3, 4), true},
        {"rule: sender compared", RuleFilter(2, 1, 4), Msg(3, 1, 4), true},
        {"rule: sender matches", RuleFilter(2, 1, 4), Msg(2, 1, 4), false},
        {"rule: all any holds all", RuleFilter({}, {}, {}), Msg(7, 8, 9), false},
        {"rule: flags any non-zero", flagsAnyNonZero, Msg(2, 1, 4), false},

        {"list: listed command from listed pair", ListFilter(), Msg(2, 1, 7), true},
        {"list: listed pair", ListFilter(), Msg(2, 1, 8), false},
        {"list: other sender", ListFilter(), Msg(3, 1, 8), true},
        {"list: pair reversed", ListFilter(), Msg(1, 2, 8), true},
        {"list: second pair", secondPair, Msg(5, 0, 8), false},
        {"list: skip pairs", skipPairs, Msg(2, 1, 8), true},
        {"list: skip commands", skipCommands, Msg(2, 1, 7), false},
        {"list: RuleMode alone, listed pair", ruleModeAlone, Msg(2, 1, 4), false},
        {"list: RuleMode alone, other pair", ruleModeAlone, Msg(3, 1, 4), true},
        {"list: RuleMode with one skip flag", ruleModeOneSkip, Msg(2, 1, 4), true},

        {"data 5 in low nibble: 0x05", DataFilter(0x0F, 5, false), Msg(2, 1, 4, {0x05}), false},
        {"data 5 in low nibble: 0x25", DataFilter(0x0F, 5, false), Msg(2, 1, 4, {0x25}), false},
        {"data 5 in low nibble: 0x06", DataFilter(0x0F, 5, false), Msg(2, 1, 4, {0x06}), true},
        {"data 5 in low nibble: 0x50", DataFilter(0x0F, 5, false), Msg(2, 1, 4, {0x50}), true},
        {"data 5 in low nibble: no data", DataFilter(0x0F, 5, false), Msg(2, 1, 4), true},
        {"data byte beyond DataLen", DataFilter(0x0F, 5, false), WithFirstByteBeyondData(5), false},
        {"data clear, high nibble 0", DataFilter(0xF0, 0x77, true), Msg(2, 1, 4, {0x05}), false},
        {"data clear, no data", DataFilter(0xF0, 0x77, true), Msg(2, 1, 4), false},
        {"data clear, high nibble set", DataFilter(0xF0, 0x77, true), Msg(2, 1, 4, {0x15}), true},
        {"data value 0 without clear", DataFilter(0xF0, 0, false), Msg(2, 1, 4, {0x0F}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.filter.Passes(c.message), c.passes);
    }
}
