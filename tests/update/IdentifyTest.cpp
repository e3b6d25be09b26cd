/*
 * Runs IdentifyModule and QueryMode against the simulated module and checks what they return, what
 * the user is asked or told, and how many requests reach the module. A test sets the module's
 * identity or its reactions, queues the user's replies in View.Answers, and then makes the call.
 * Tests that loop over cases keep one fixture throughout, so they reset the request list and the
 * view's records before each case.
 */
#include "tests/update/UpdateFixture.h"
#include "update/UpdateTexts.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace nalvik::module;

class IdentifyTest : public UpdateFixture {};

// Board 0x14 needs a second query, the board check, where 2 confirms it and 1 refuses it; board
// 0x17 is decided by one. The minor versions 0x22 and 0x31 lie just outside the accepted range,
// whose lowest value 0x23 and highest 0x30 are also tried.
TEST_F(IdentifyTest, AnswersDecideTheBoard) {
    struct Case {
        const char* Name;
        sim::TModuleIdentity Module;
        bool Accepted;
        int BoardCode;
        std::vector<std::string> Questions;
        std::size_t Queries;
    };
    // clang-format off
    const Case cases[] = {
        {"V14 confirmed", {.Board = 0x14, .Minor = 0x23, .BoardCheck = 2}, true, 0x14, {}, 2},
        {"V14 refused", {.Board = 0x14, .Minor = 0x23, .BoardCheck = 1}, false, 0,
         {texts::CannotReadVersion()}, 2},
        {"V17", {.Board = 0x17, .Minor = 0x30}, true, 0x17, {}, 1},
        {"minor 0x22", {.Board = 0x17, .Minor = 0x22}, false, 0, {texts::UnsupportedVersion()}, 1},
        {"minor 0x31", {.Board = 0x17, .Minor = 0x31}, false, 0, {texts::UnsupportedVersion()}, 1},
        {"minor 0x23", {.Board = 0x17, .Minor = 0x23}, true, 0x17, {}, 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        World->Locked([](auto& w) { w.MainModule.Requests.clear(); });
        SetModule(c.Module);
        // A failed identification leaves BoardCode alone, so without this reset the refused V14
        // case would still show 0x14 from the case before it.
        Update->BoardCode = 0;
        View.Questions.clear();
        // One OK for each expected question: the refusals must return false even when the user
        // agrees.
        View.Answers = std::deque<bool>(c.Questions.size(), true);
        EXPECT_EQ(Update->IdentifyModule(), c.Accepted);
        EXPECT_EQ(Update->BoardCode, c.BoardCode);
        EXPECT_EQ(View.Questions, c.Questions);
        EXPECT_EQ(Requests(CmdQuery).size(), c.Queries);
    }
}

TEST_F(IdentifyTest, PausesAroundEachQuery) {
    SetModule({.Board = 0x14, .Minor = 0x23, .BoardCheck = 2});
    ASSERT_TRUE(Update->IdentifyModule());
    // Board 0x14 takes two queries, and each has a pause of 10 before it and 100 after it.
    EXPECT_EQ(Pauses, (std::vector<unsigned>{10, 100, 10, 100}));
}

// Unlike a minor version out of range, which is refused on its first answer, these answers are
// queried again until Run of them have come, and only then is the user asked.
TEST_F(IdentifyTest, UnacceptedAnswersRepeatSilentlyThenTheFittingRefusal) {
    constexpr std::size_t Run = TFirmwareUpdate::UnacceptedAnswersBeforeAsking;
    // clang-format off
    const struct {
        const char* Name;
        sim::TModuleIdentity Module;
        // For the board check this is 1 + Run: the identifying query is accepted once, and only
        // the check is repeated.
        std::size_t Queries;
        const char* Refusal;
    } cases[] = {
        {"major version 4", {.Board = 0x17, .Major = 4}, Run, texts::UnsupportedVersion()},
        {"board 0x10", {.Board = 0x10}, Run, texts::UnsupportedVersion()},
        {"board check answers 3", {.Board = 0x14, .Minor = 0x23, .BoardCheck = 3}, 1 + Run,
         texts::CannotReadVersion()},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        World->Locked([](auto& w) { w.MainModule.Requests.clear(); });
        SetModule(c.Module);
        Update->BoardCode = 0x14;
        View.Questions.clear();
        View.Answers = {true};  // OK on the refusal gives up all the same
        EXPECT_FALSE(Update->IdentifyModule());
        EXPECT_EQ(Requests(CmdQuery).size(), c.Queries);
        EXPECT_EQ(View.Questions, (std::vector<std::string>{c.Refusal}));
        EXPECT_EQ(Update->BoardCode, 0x14) << "a failed identification keeps the last board";
    }
}

TEST_F(IdentifyTest, UnansweredQueryAsksAndOkQueriesAgain) {
    int silent = 2;  // both attempts of the transaction
    // The count runs on below zero, so from the third request on the module answers.
    OnRequest([&](const TLanMsg&) {
        return sim::TReaction{silent-- > 0 ? sim::TReaction::Silent : sim::TReaction::Answer};
    });
    View.Answers = {true};
    EXPECT_TRUE(Update->IdentifyModule());
    EXPECT_EQ(View.Questions, (std::vector<std::string>{texts::CheckConnection()}));

    // The hook holds silent by reference, so setting it again silences the next two requests
    // without a new hook.
    silent = 2;
    View.Answers = {false};
    EXPECT_FALSE(Update->IdentifyModule());
}

class QueryModeTest : public UpdateFixture {};

TEST_F(QueryModeTest, ReportsMarkerVersionAndVerdict) {
    struct Case {
        sim::TModuleIdentity Module;
        // Version and date bytes appear as two hexadecimal digits, with 20 before the year: Minor
        // 0x2A gives 05.2A, Month 0x0B gives 0B and Year 0x19 gives 2019. The line saying that no
        // update is needed comes only with the image's own version and a marker other than 0xFF.
        std::vector<std::string> Lines;
    };
    // clang-format off
    const Case cases[] = {
        {{.Board = 0x17, .Major = 5, .Minor = 0x30, .Day = 0x23, .Month = 0x09, .Year = 0x20},
         {texts::UpdateNotStarted(), "PCB: V17; Текущая версия: 05.30  от 23.09.2020;",
          texts::UpdateAllowed(),
          "В модуле уже версия 05.30, которую записывает эта программа: обновлять его не нужно"}},
        // The image's version, but an update begun: it must be programmed all the same.
        {{.Board = 0x17, .Major = 5, .Minor = 0x30, .Day = 0x23, .Month = 0x09, .Year = 0x20,
          .Marker = 0xFF},
         {texts::UpdateStarted(), "PCB: V17; Текущая версия: 05.30  от 23.09.2020;",
          texts::UpdateAllowed()}},
        {{.Board = 0x14, .Major = 5, .Minor = 0x2A, .Day = 0x01, .Month = 0x0B, .Year = 0x19,
          .Marker = 0xFF},
         {texts::UpdateStarted(), "PCB: V14; Текущая версия: 05.2A  от 01.0B.2019;",
          texts::UpdateAllowed()}},
        {{.Board = 0x10, .Major = 5, .Minor = 0x30, .Day = 0x23, .Month = 0x09, .Year = 0x20},
         {texts::UpdateNotStarted(), "PCB: V10; Текущая версия: 05.30  от 23.09.2020;",
          texts::VersionNotSupported()}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Assigning Identity does not touch Flash, so the marker is written there separately. One
        // lock covers both, so the module cannot answer with one case's identity and another's
        // marker.
        World->Locked([&](auto& w) {
            w.MainModule.Identity = c.Module;
            w.MainModule.Flash[InfoBlockAddress] = c.Module.Marker;
        });
        View.Log.clear();
        // An unsupported board is a verdict, not a failure: the query still completes.
        EXPECT_EQ(Update->QueryMode(), TRunOutcome::Completed);
        EXPECT_EQ(View.Log, c.Lines);
    }
    EXPECT_TRUE(View.Errors.empty());
}

TEST_F(QueryModeTest, UnansweredRequestsEndTheQuery) {
    OnRequest([](const TLanMsg& m) {
        return sim::TReaction{m.Cmd == CmdVersion ? sim::TReaction::Silent
                                                  : sim::TReaction::Answer};
    });
    // The user declines the one question, which ends the query after the marker's line is already
    // in the log.
    View.Answers = {false};
    EXPECT_EQ(Update->QueryMode(), TRunOutcome::NoAnswer);
    EXPECT_EQ(View.Log, (std::vector<std::string>{texts::UpdateNotStarted()}));
    EXPECT_EQ(View.Questions, (std::vector<std::string>{texts::CheckConnection()}));

    // Now the marker read fails as well, and that brings an error instead of a question.
    OnRequest([](const TLanMsg&) { return sim::TReaction{sim::TReaction::Silent}; });
    View.Log.clear();
    EXPECT_EQ(Update->QueryMode(), TRunOutcome::NoAnswer);
    EXPECT_TRUE(View.Log.empty());
    // Errors is not cleared between the two runs, so this also shows that the first one reported
    // none.
    EXPECT_EQ(View.Errors, (std::vector<std::string>{texts::ConnectSystem()}));
    // Both are the two sends of the first run's version request, as the request list is kept too.
    EXPECT_TRUE(Requests(CmdVersion).size() == 2u) << "no version query after the failed read";
}

TEST_F(QueryModeTest, NoAdapterSendsNothingAndSaysSo) {
    Adapter->Disconnect();
    World->Unplug();
    // The user sees the same error as for a silent module; only the outcome tells the two apart.
    EXPECT_EQ(Update->QueryMode(), TRunOutcome::NoAdapter);
    EXPECT_EQ(View.Errors, (std::vector<std::string>{texts::ConnectSystem()}));
    EXPECT_TRUE(View.Log.empty());
    EXPECT_TRUE(Requests(CmdVersion).empty());
}
