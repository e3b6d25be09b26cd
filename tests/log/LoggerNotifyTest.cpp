/*
 * Checks which of the log's notifications an operation calls, in what order and with what record.
 * A watch turns the calls into a string of letters, and a table of cases compares that string with
 * the expected one. The order matters: OnChange for a full log's clear comes first, then OnRecord,
 * then OnAdd. The later tests use handlers of their own to look at the record passed, to call back
 * into the log from inside a notification, and to run the log with no handler at all.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "LogTestUtil.h"
#include "log/Logger.h"
#include "tests/support/MessageBuilder.h"

using namespace nalvik;
using namespace std::chrono_literals;
using logtest::RunWithin;
using test::Msg;

namespace {

// Writes one letter per notification: C for OnChange, A for OnAdd, R for OnRecord; Mark()
// writes | so that a case can show which of its steps called what.
struct TWatch {
    std::string seen;
    // The handlers capture this object's address, so the watch must stay in place and alive for as
    // long as the log may call them.
    void Attach(TLogger& log) {
        log.OnChange = [this](TLogger&) { seen += 'C'; };
        log.OnAdd = [this](TLogger&) { seen += 'A'; };
        log.OnRecord = [this](const TLogData&) { seen += 'R'; };
    }
    void Mark() { seen += '|'; }
};

// A filter that holds back every message.
std::unique_ptr<TLogFilter> HoldAll() {
    // A rule with every field set to "any" matches whatever comes, and a matching message is held
    // back. Tests push this filter to keep a record out of the view while the log still stores it.
    auto f = std::make_unique<TLogFilter>();
    f->RuleMode = f->SkipPairs = f->SkipCommands = 1;
    f->AnyData = f->AnySrc = f->AnyDst = f->AnyCmd = 1;
    return f;
}

}  // namespace

TEST(LoggerNotify, EachOperationCallsTheNotificationsItShould) {
    struct Case {
        const char* Name;
        std::int32_t Capacity;
        // Whatever this step triggers is absent from Expected. It may be left empty, so the loop
        // tests it before the call.
        std::function<void(TLogger&)> Before;  // runs before the watch is attached
        std::function<void(TLogger&, TWatch&)> Act;
        std::string Expected;
    };
    // clang-format off
    const Case cases[] = {
        {"message in view", 8, {}, [](TLogger& log, TWatch&) { log.AddMessage(Msg(2, 1, 7)); },
         "RA"},
        {"message held back: OnRecord alone, nothing once OnRecord is gone", 8,
         [](TLogger& log) { log.Filters.push_back(HoldAll()); },
         [](TLogger& log, TWatch& w) {
             // The message is stored but not in view, so OnRecord is called and OnAdd is not. With
             // OnRecord removed, the second message leaves no letter after the mark.
             log.AddMessage(Msg(2, 1, 7));
             w.Mark();
             log.OnRecord = nullptr;
             log.AddMessage(Msg(2, 1, 8));
         },
         "R|"},
        {"fold out of view still calls OnAdd", 8,
         [](TLogger& log) { log.InvertFilters = true; },  // no filters, inverted: nothing in view
         [](TLogger& log, TWatch& w) {
             // The first text makes a new record outside the view and gives R alone. The same text
             // again folds into that record and gives RA, although the view is still empty.
             log.AddText("помехи", 9);
             w.Mark();
             log.AddText("помехи", 9);
             EXPECT_TRUE(log.ViewPositions().empty());
         },
         "R|RA"},
        {"full log: OnChange for the clear, then as usual; held back: the clear alone", 3,
         [](TLogger& log) {
             // Three messages fill the capacity of 3, so the next addition has to clear the log
             // first.
             for (int i = 0; i < 3; ++i) log.AddMessage(Msg(2, 1, 7));
         },
         [](TLogger& log, TWatch& w) {
             // The fourth message clears the log and becomes its only record: C, then R and A. The
             // next two bring the count back to 3 without a clear, giving RARA.
             log.AddMessage(Msg(2, 1, 7));
             w.Mark();
             log.AddMessage(Msg(2, 1, 7));
             log.AddMessage(Msg(2, 1, 7));
             w.Mark();
             // The log is full again, so this addition clears it and gives C. The new record is
             // held back and OnRecord is gone, so no other letter follows, yet the record is
             // stored and the count is 1.
             log.Filters.push_back(HoldAll());
             log.OnRecord = nullptr;
             log.AddMessage(Msg(2, 1, 7));
             EXPECT_EQ(log.RecordCount(), 1u);
         },
         "CRA|RARA|C"},
        {"a notification that removes a later one of the same operation", 1,
         [](TLogger& log) { log.AddMessage(Msg(2, 1, 7)); },
         [](TLogger& log, TWatch& w) {
             // This handler replaces the watch's own. Removing OnRecord here must take effect
             // within the same addition, so the log has to look at each handler when its turn
             // comes and not decide at the start whom to call. C is followed by A, with no R
             // between them.
             log.OnChange = [&](TLogger&) {
                 w.seen += 'C';
                 log.OnRecord = nullptr;  // the full log's clear comes before the record's notice
             };
             log.AddMessage(Msg(2, 1, 7));
         },
         "CA"},
        {"clear of an empty log", 8, {},
         [](TLogger& log, TWatch&) {
             log.Clear();
             EXPECT_EQ(log.GetNextId(), 0);
         },
         "C"},
        {"clear and rebuild inside a bracket wait for its end", 8, {},
         [](TLogger& log, TWatch& w) {
             // Inside the bracket both operations are only noted. Two pending changes become a
             // single C when the count returns to 0.
             log.BeginUpdate();
             log.Clear();
             log.RebuildView();
             EXPECT_EQ(log.GetUpdateCount(), 1);
             w.Mark();
             log.EndUpdate();
             EXPECT_EQ(log.GetUpdateCount(), 0);
         },
         "|C"},
        {"nested brackets: the outer end alone", 8, {},
         [](TLogger& log, TWatch& w) {
             // The inner end lowers the count from 2 to 1 and stays silent. The outer end calls
             // OnChange even though nothing was changed between the brackets.
             log.BeginUpdate();
             log.BeginUpdate();
             log.EndUpdate();
             w.Mark();
             log.EndUpdate();
         },
         "|C"},
        {"end without begin", 8, {},
         [](TLogger& log, TWatch&) {
             // The count must not drop below 0, or a later BeginUpdate would no longer open a
             // bracket. OnChange is called all the same.
             log.EndUpdate();
             EXPECT_EQ(log.GetUpdateCount(), 0);
         },
         "C"},
        {"rebuild of the view", 8, [](TLogger& log) { log.AddText("a", 1); },
         [](TLogger& log, TWatch&) { log.RebuildView(); }, "C"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogger log(c.Capacity);
        if (c.Before) c.Before(log);
        TWatch w;
        w.Attach(log);
        c.Act(log, w);
        EXPECT_EQ(w.seen, c.Expected);
    }
}

TEST(LoggerNotify, NoNotificationInstalledIsFine) {
    TLogger log(2);
    // With a capacity of 2 these five texts pass through two automatic clears, before "2" and
    // before "4", and leave "4" alone in the log. The next line then folds into it, so clear, add
    // and fold all run without a handler.
    for (int i = 0; i < 5; ++i) log.AddText(std::to_string(i), 1);
    log.AddText("4", 1);
    log.Clear();
    log.EndUpdate();
    EXPECT_EQ(log.RecordCount(), 0u);
}

TEST(LoggerNotify, OnRecordGetsACopyOnAppendAndFold) {
    double now = 0.1;
    TLogger log(8, [&] { return now; });
    std::vector<TLogData> seen;
    // push_back stores a copy, so seen[0] keeps the time 0.1 after the fold moves the record's own
    // time to 0.2.
    log.OnRecord = [&](const TLogData& r) { seen.push_back(r); };
    log.AddText("адаптер обнаружен", 3);
    now = 0.2;
    // The same text folds although its code is 4: the record handed over still has number 1 and
    // code 3, with only the time renewed.
    log.AddText("адаптер обнаружен", 4);
    log.AddMessage(Msg(2, 1, 7, {1}));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Id, 1);
    EXPECT_EQ(seen[0].Time, 0.1);
    EXPECT_EQ(seen[0].Text, "адаптер обнаружен");
    EXPECT_EQ(seen[1].Id, 1) << "the folded record";
    EXPECT_EQ(seen[1].Message.Cmd, 3);
    EXPECT_EQ(seen[1].Time, 0.2);
    EXPECT_EQ(seen[2].Id, 2);
    EXPECT_EQ(seen[2].Message.Cmd, 7);
}

TEST(LoggerNotify, NotificationsMayCallBackIntoTheLog) {
    RunWithin(20s, [] {
        TLogger log(3);
        // 99 is a count that a log of capacity 3 cannot reach, so it shows that OnChange has not
        // run yet.
        std::size_t countSeenByOnChange = 99;
        std::string lastSeenByOnAdd;
        int reentered = 0;
        log.OnChange = [&](TLogger& l) { countSeenByOnChange = l.RecordCount(); };
        log.OnAdd = [&](TLogger& l) {
            lastSeenByOnAdd = l.LastRecord().value().Text;
            (void)l.ViewPositions();
            (void)l.IsVisible(Msg(1, 2, 3));
        };
        log.OnRecord = [&](const TLogData& r) {
            // The monitor adds a record of its own once: a nested operation, not a deadlock.
            if (r.Text == "trigger" && reentered++ == 0) log.AddText("from OnRecord", 1);
        };
        log.AddText("a", 1);
        EXPECT_EQ(lastSeenByOnAdd, "a");
        // The handler adds "from OnRecord" while this addition is still notifying. The log then
        // holds "a", "trigger" and the nested text, which fills it. The nested text is not
        // "trigger", so the handler does not go round again.
        log.AddText("trigger", 1);
        EXPECT_EQ(reentered, 1);
        EXPECT_EQ(log.RecordCount(), 3u);
        // The log is full: the next addition clears it, and OnChange sees the operation done.
        log.AddText("b", 1);
        EXPECT_EQ(countSeenByOnChange, 1u);
        EXPECT_EQ(lastSeenByOnAdd, "b");
        // Brackets from inside a notification.
        log.OnChange = [&](TLogger& l) {
            if (l.GetUpdateCount() == 0 && countSeenByOnChange == 1) {
                // The value is changed before the bracket is opened, because EndUpdate enters this
                // handler again and only the failed test on 1 ends the recursion.
                countSeenByOnChange = 2;
                l.BeginUpdate();
                l.EndUpdate();  // calls OnChange once more, which now does nothing
            }
        };
        log.Clear();
        EXPECT_EQ(countSeenByOnChange, 2u);
    });
}

TEST(LoggerNotify, DestructionCallsNothing) {
    // The watch is declared outside the inner block so that it outlives the log; a call made
    // during destruction would still find it and show up in seen.
    TWatch w;
    {
        TLogger log(8);
        log.AddText("a", 1);
        w.Attach(log);
    }
    EXPECT_EQ(w.seen, "");
}
