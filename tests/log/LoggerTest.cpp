/*
 * Checks what the log stores and shows: numbering, time stamps, folding of repeats, the cut of
 * long texts, filtering and clearing. The tests add through AddMessage, AddText, AddRecord or
 * AddOrFold, then read back copies with Record and the visible positions with ViewPositions. Where
 * time matters, a log with a settable clock is used, so that a fold can be told from a new record
 * by its stamp. Filters are installed before messages are added, and RebuildView applies a changed
 * setting to the records already stored.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogTestUtil.h"
#include "log/Logger.h"
#include "tests/support/MessageBuilder.h"

using namespace nalvik;
using logtest::Repeat;
using test::Msg;

namespace {

const std::string Ya = "\xD0\xAF";  // Я

// A log whose clock reads the test's variable `now`.
struct TClockedLog {
    double now = 0.1;
    TLogger log;
    // The clock captures this, so an instance must not be copied or moved: the log in the copy
    // would go on reading the first object's now.
    explicit TClockedLog(std::int32_t capacity = 10240) : log(capacity, [this] { return now; }) {}
};

// Gives a braced list the type that ViewPositions is compared with, since EXPECT_EQ cannot deduce
// a type from bare braces.
std::vector<std::int32_t> Positions(std::initializer_list<std::int32_t> p) {
    return p;
}

// Holds back messages to receiver 1 with command 4, whatever the sender and the data. For example,
// 2 to 1 with command 4 is held, while command 5 or receiver 3 passes.
std::unique_ptr<TLogFilter> RuleTo1With4() {
    auto f = std::make_unique<TLogFilter>();
    f->RuleMode = f->SkipPairs = f->SkipCommands = 1;
    f->AnySrc = f->AnyData = 1;
    f->RuleDst = 1;
    f->RuleCmd = 4;
    return f;
}

// Lets command 7 through and holds back the pair 2 to 1 for other commands. From 2 to 1, command 7
// shows and command 8 does not; 3 to 1 with command 8 is on neither list and shows.
std::unique_ptr<TLogFilter> ListCmd7Pair2To1() {
    auto f = std::make_unique<TLogFilter>();
    f->AnyData = 1;
    f->Commands[0] = 7;
    f->CommandCount = 1;
    f->PairSrc[0] = 2;
    f->PairDst[0] = 1;
    f->PairCount = 1;
    return f;
}

}  // namespace

TEST(Logger, CreatedEmpty) {
    TLogger log(10240);
    EXPECT_EQ(log.RecordCount(), 0u);
    EXPECT_TRUE(log.ViewPositions().empty());
    EXPECT_EQ(log.GetNextId(), 0);
    EXPECT_EQ(log.GetUpdateCount(), 0);
    EXPECT_EQ(log.GetCapacity(), 10240);
    EXPECT_TRUE(log.Filters.empty());
    EXPECT_FALSE(log.InvertFilters);
    EXPECT_FALSE(log.LastRecord().has_value());
}

TEST(Logger, FullLogEmptiesItselfAndRestartsNumbering) {
    TLogger log(10240);
    // The data byte repeats after 256 messages, which does not matter because AddMessage does not
    // fold.
    for (int i = 0; i < 10240; ++i) log.AddMessage(Msg(2, 1, 7, {static_cast<std::uint8_t>(i)}));
    ASSERT_EQ(log.RecordCount(), 10240u);
    // Numbers start at 1 while positions start at 0.
    for (std::size_t i = 0; i < 10240; ++i) ASSERT_EQ(log.Record(i).Id, static_cast<int>(i) + 1);
    EXPECT_EQ(log.ViewPositions().size(), 10240u);

    // The new record takes its number before the clear resets the counter, so it is 10241 while
    // the next one is 1. Numbers can therefore fall from one record to the next, and code must not
    // rely on them to order the records.
    log.AddMessage(Msg(2, 1, 8));
    ASSERT_EQ(log.RecordCount(), 1u);
    EXPECT_EQ(log.Record(0).Id, 10241);
    EXPECT_EQ(log.Record(0).Message.Cmd, 8);
    EXPECT_EQ(log.ViewPositions(), Positions({0}));
    EXPECT_EQ(log.GetNextId(), 0) << "Clear reset the numbering after the record took 10241";

    log.AddText("адаптер обнаружен", 3);
    ASSERT_EQ(log.RecordCount(), 2u);
    EXPECT_EQ(log.Record(1).Id, 1);
    EXPECT_EQ(log.ViewPositions(), Positions({0, 1}));
}

TEST(Logger, SameBusMessageAddedTwiceMakesTwoRecords) {
    TClockedLog t;
    // AddMessage keeps repeats as separate records, even with the clock standing still. Folding
    // equal messages is left to AddOrFold.
    const TLanMsg m = Msg(2, 1, 7, {1, 2});
    t.log.AddMessage(m);
    t.log.AddMessage(m);
    ASSERT_EQ(t.log.RecordCount(), 2u);
    EXPECT_EQ(t.log.Record(0).Id, 1);
    EXPECT_EQ(t.log.Record(1).Id, 2);
    EXPECT_TRUE(t.log.Record(1).Text.empty());
}

TEST(Logger, RecordOfStatusReport) {
    TClockedLog t;
    t.now = 0.75;
    t.log.AddText("высокий уровень помех в сети", 9);
    const TLogData r = t.log.Record(0);
    // A status report carries no addresses, data or flags; its code is stored in Cmd and its text
    // in Text.
    EXPECT_EQ(r.Message.Src, 0);
    EXPECT_EQ(r.Message.Dst, 0);
    EXPECT_EQ(r.Message.Cmd, 9);
    EXPECT_EQ(r.Message.DataLen, 0);
    EXPECT_EQ(r.Message.IsReply, 0);
    EXPECT_EQ(r.Message.ReplyWanted, 0);
    EXPECT_EQ(r.Text, "высокий уровень помех в сети");
    EXPECT_EQ(r.Time, 0.75);
    EXPECT_EQ(r.Id, 1);
}

TEST(Logger, AddRecordCopiesTextButNumbersAndStampsAnew) {
    TClockedLog t;
    TLogData source;
    source.Message.Cmd = 4;
    source.Text = "текст";
    // These two values must not reach the log: the record gets the log's next number, 1, and the
    // clock's 0.2.
    source.Id = 99;
    source.Time = 0.9;
    t.now = 0.2;
    t.log.AddRecord(source);
    const TLogData r = t.log.Record(0);
    EXPECT_EQ(r.Text, "текст");
    EXPECT_EQ(r.Id, 1);
    EXPECT_EQ(r.Time, 0.2);
    EXPECT_EQ(r.Message.Cmd, 4);

    source.Text = Repeat(Ya, 300);  // set directly, past the limit
    t.log.AddRecord(source);
    // A text assigned directly skips the cut made by SetText, so AddRecord has to apply the limit
    // itself: 300 characters go in and 255 are stored.
    EXPECT_EQ(t.log.Record(1).Text, Repeat(Ya, 255));
}

TEST(Logger, TextFolding) {
    struct Case {
        const char* name;
        std::string first;
        std::uint8_t firstCode;
        std::string second;
        std::uint8_t secondCode;
        bool folds;
    };
    // Exactly as long as the limit, so anything appended is cut off. Two texts with different
    // tails then compare as equal, while a difference in character 255 itself is still kept and
    // prevents the fold.
    const std::string long255 = Repeat(Ya, 255);
    const Case cases[] = {
        {"same text", "адаптер обнаружен", 3, "адаптер обнаружен", 3, true},
        {"same text, other code", "адаптер обнаружен", 3, "адаптер обнаружен", 5, true},
        {"letter case", "Помехи", 3, "помехи", 3, false},
        {"trailing blank", "abc", 3, "abc ", 3, false},
        {"equal in first 255 characters", long255 + "x", 3, long255 + Ya + "y", 3, true},
        {"differ at character 255", Repeat(Ya, 254) + "x", 3, Repeat(Ya, 254) + "y", 3, false},
        {"both empty", "", 1, "", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TClockedLog t;
        // The two additions get different stamps, so the record's time tells which report set it
        // last.
        t.now = 0.1;
        t.log.AddText(c.first, c.firstCode);
        t.now = 0.2;
        t.log.AddText(c.second, c.secondCode);
        if (c.folds) {
            ASSERT_EQ(t.log.RecordCount(), 1u);
            const TLogData r = t.log.Record(0);
            EXPECT_EQ(r.Id, 1);
            EXPECT_EQ(r.Message.Cmd, c.firstCode) << "the later code is not recorded";
            EXPECT_EQ(r.Time, 0.2) << "the time is that of the second report";
            // A fold uses up no number, so the next new record would be number 2.
            EXPECT_EQ(t.log.GetNextId(), 1);
            EXPECT_EQ(t.log.ViewPositions(), Positions({0}));
        } else {
            ASSERT_EQ(t.log.RecordCount(), 2u);
            EXPECT_EQ(t.log.Record(1).Id, 2);
            EXPECT_EQ(t.log.Record(1).Message.Cmd, c.secondCode);
            EXPECT_EQ(t.log.Record(0).Time, 0.1);
        }
    }
}

TEST(Logger, TextIsCutAt255CharactersNeverInsideACharacter) {
    TLogger log(16);
    const std::string text = Repeat(Ya, 300);
    log.AddText(text, 1);
    const TLogData r = log.Record(0);
    EXPECT_EQ(Utf8Length(r.Text), 255u);
    // The limit counts characters, not bytes: 255 two-byte characters take 510 bytes.
    EXPECT_EQ(r.Text.size(), 510u);
    EXPECT_EQ(r.Text, Repeat(Ya, 255));
    // 3-byte characters past an odd number of ASCII bytes: still whole characters.
    log.AddText("a" + Repeat("\xE2\x82\xAC", 300), 1);
    const TLogData e = log.Record(1);
    EXPECT_EQ(Utf8Length(e.Text), 255u);
    // The letter takes one of the 255 places and leaves 254 for the three-byte characters, 763
    // bytes in all. A cut made by bytes could end in the middle of one.
    EXPECT_EQ(e.Text.size(), 1u + 254u * 3u);
}

TEST(Logger, EmptyTextFoldsIntoABusMessageRecord) {
    TClockedLog t;
    t.now = 0.1;
    t.log.AddMessage(Msg(2, 1, 7, {5}));
    t.now = 0.3;
    // A bus message's record has an empty text, so an empty report counts as a repeat of it. The
    // fold renews the time to 0.3 and drops code 4; command 7 and sender 2 stay.
    t.log.AddText("", 4);
    ASSERT_EQ(t.log.RecordCount(), 1u);
    const TLogData r = t.log.Record(0);
    EXPECT_EQ(r.Message.Cmd, 7);
    EXPECT_EQ(r.Message.Src, 2);
    EXPECT_EQ(r.Time, 0.3);

    t.log.AddText("не пусто", 4);
    EXPECT_EQ(t.log.RecordCount(), 2u);
}

TEST(Logger, RecordFoldsOnTextAlone) {
    TClockedLog t;
    t.log.AddText("одно и то же", 1);
    TLogData other;
    // Addresses, command and data all differ from the stored report, whose fields are 0. The equal
    // text alone decides, and the stored message is kept.
    other.Message.AssignFrom(Msg(5, 6, 7, {8}));
    other.Text = "одно и то же";
    t.log.AddOrFold(other);
    ASSERT_EQ(t.log.RecordCount(), 1u);
    EXPECT_EQ(t.log.Record(0).Message.Src, 0);
}

TEST(Logger, PlainMessageFoldsBySrcDstCmdAndFirstDataByte) {
    const TLanMsg base = Msg(2, 1, 7, {5, 6, 7});
    // Copies the base message and applies one change, so each row differs from base only in the
    // field it names. The parameter is auto so that every row can pass its own lambda.
    auto with = [&](auto change) {
        TLanMsg m = base;
        change(m);
        return m;
    };
    struct Case {
        const char* name;
        TLanMsg second;
        bool folds;
    };
    // The fold looks at Src, Dst, Cmd and the first data byte, here 2, 1, 7 and 5. Differences
    // elsewhere are lost, because the first message stays in the log as it was.
    const Case cases[] = {
        {"identical", base, true},
        {"other DataLen", with([](TLanMsg& m) { m.DataLen = 1; }), true},
        {"other later data", with([](TLanMsg& m) { m.Data[2] = 99; }), true},
        {"other flags", with([](TLanMsg& m) { m.IsReply = m.ReplyWanted = 1; }), true},
        {"other Src", with([](TLanMsg& m) { m.Src = 3; }), false},
        {"other Dst", with([](TLanMsg& m) { m.Dst = 0; }), false},
        {"other Cmd", with([](TLanMsg& m) { m.Cmd = 8; }), false},
        {"other first data byte", with([](TLanMsg& m) { m.Data[0] = 4; }), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TClockedLog t;
        t.now = 0.1;
        t.log.AddOrFold(base);  // an empty log: added
        ASSERT_EQ(t.log.RecordCount(), 1u);
        t.now = 0.2;
        // A plain message has no text to compare, so this overload goes by the message fields
        // instead.
        t.log.AddOrFold(c.second);
        EXPECT_EQ(t.log.RecordCount(), c.folds ? 1u : 2u);
        if (c.folds) {
            const TLogData r = t.log.Record(0);
            EXPECT_EQ(r.Time, 0.2);
            EXPECT_EQ(r.Message.DataLen, 3) << "a fold changes nothing but Time";
            EXPECT_EQ(r.Message.Data[2], 7);
        }
    }
}

TEST(Logger, IsVisibleFollowsFiltersAndInversion) {
    struct Case {
        const char* name;
        int filters;  // 0: none, 1: the rule example, 2: the list example, 3: both
        bool invert;
        TLanMsg message;
        bool visible;
    };
    // Without inversion a message shows when no filter holds it back. With inversion it shows when
    // at least one filter does, which is why an inverted log without filters shows nothing.
    const Case cases[] = {
        {"no filters", 0, false, Msg(2, 1, 4), true},
        {"no filters, inverted", 0, true, Msg(2, 1, 4), false},
        {"rule holds to 1 with 4", 1, false, Msg(2, 1, 4), false},
        {"rule lets other command", 1, false, Msg(2, 1, 5), true},
        {"rule lets other receiver", 1, false, Msg(2, 3, 4), true},
        {"rule inverted: held shows", 1, true, Msg(9, 1, 4), true},
        {"rule inverted: other hidden", 1, true, Msg(2, 1, 5), false},
        {"list: listed command", 2, false, Msg(2, 1, 7), true},
        {"list: listed pair", 2, false, Msg(2, 1, 8), false},
        {"list: other sender", 2, false, Msg(3, 1, 8), true},
        {"list inverted: listed pair", 2, true, Msg(2, 1, 8), true},
        {"list inverted: other sender", 2, true, Msg(3, 1, 8), false},
        {"both: first holds", 3, false, Msg(3, 1, 4), false},
        {"both: second holds", 3, false, Msg(2, 1, 8), false},
        {"both: both pass", 3, false, Msg(2, 1, 7), true},
        {"both inverted: second holds", 3, true, Msg(2, 1, 8), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLogger log(8);
        // The number is read as two bits, so 3 installs both filters, the rule first.
        if (c.filters & 1) log.Filters.push_back(RuleTo1With4());
        if (c.filters & 2) log.Filters.push_back(ListCmd7Pair2To1());
        log.InvertFilters = c.invert;
        EXPECT_EQ(log.IsVisible(c.message), c.visible);
        // The same message is also added, because IsVisible and the view kept by AddMessage must
        // agree.
        log.AddMessage(c.message);
        EXPECT_EQ(log.ViewPositions().size(), c.visible ? 1u : 0u);
    }
}

TEST(Logger, ViewHoldsThePositionsLetThrough) {
    TLogger log(16);
    log.Filters.push_back(RuleTo1With4());
    const TLanMsg messages[] = {Msg(2, 1, 4), Msg(2, 1, 5), Msg(3, 1, 4), Msg(2, 3, 4)};
    for (const auto& m : messages) log.AddMessage(m);
    // The view holds positions in the log, not record numbers. The rule holds back the messages at
    // 0 and 2, both to receiver 1 with command 4.
    EXPECT_EQ(log.ViewPositions(), Positions({1, 3}));

    log.InvertFilters = true;
    // Judges the stored records anew. With inversion on, the held messages at 0 and 2 are now the
    // ones in view.
    log.RebuildView();
    EXPECT_EQ(log.ViewPositions(), Positions({0, 2}));
}

TEST(Logger, RebuildViewJudgesARecordWithoutDataByFirstByteZero) {
    TLogger log(16);
    // Holds back every message whose first data byte is 5.
    auto f = std::make_unique<TLogFilter>();
    f->RuleMode = f->SkipPairs = f->SkipCommands = 1;
    f->AnySrc = f->AnyDst = f->AnyCmd = 1;
    f->DataMask = 0xFF;
    f->DataValue = 5;
    log.Filters.push_back(std::move(f));

    TLanMsg m = Msg(2, 1, 7);
    m.Data[0] = 5;  // beyond DataLen 0
    // The message has DataLen 0, so the 5 lies outside its data. The filter sees it in the message
    // passed in and holds the message back, but the record does not keep it. A later rebuild reads
    // 0 as the first byte and lets the record show.
    log.AddMessage(m);
    EXPECT_TRUE(log.ViewPositions().empty()) << "AddMessage judged the message given";
    EXPECT_EQ(log.Record(0).Message.FirstDataByte(), 0);

    log.RebuildView();
    EXPECT_EQ(log.ViewPositions(), Positions({0})) << "RebuildView judged the record";
}

TEST(Logger, NoFiltersInvertedLetsNothingIntoTheView) {
    TLogger log(16);
    log.InvertFilters = true;
    log.AddMessage(Msg(2, 1, 7));
    log.AddText("текст", 1);
    // Filters decide only about the view; both records are stored all the same.
    EXPECT_EQ(log.RecordCount(), 2u);
    EXPECT_TRUE(log.ViewPositions().empty());
}

TEST(Logger, ClearEmptiesAndRestartsNumbering) {
    TLogger log(16);
    log.AddText("a", 1);
    log.AddText("b", 1);
    log.Clear();
    EXPECT_EQ(log.RecordCount(), 0u);
    EXPECT_TRUE(log.ViewPositions().empty());
    EXPECT_EQ(log.GetNextId(), 0);
    EXPECT_EQ(log.GetUpdateCount(), 0);
    log.AddText("c", 1);
    EXPECT_EQ(log.Record(0).Id, 1);
    // After the clear the log holds one record, so position 1 is past the end. Record reports this
    // with an exception.
    EXPECT_THROW(log.Record(1), std::out_of_range);
}
