// The window logic of both window programs over a recording skin, against the simulated module:
// one table of what the user does and what the windows then show.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "front/WindowLogic.h"
#include "front/WindowTexts.h"
#include "link/Adapter.h"
#include "link/AdapterDescription.h"
#include "link/driver/DeviceChoice.h"
#include "tests/front/RecordingSkin.h"
#include "tests/support/Cyrillic.h"
#include "texts/Translation.h"
#include "update/FirmwareImages.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"

using namespace nalvik;
using namespace nalvik::front;
using namespace nalvik::test;

namespace {

using TLines = std::vector<std::string>;

// The trailing space is needed: the log line is this text with the time straight after it, so the
// cases compare with Started + "12:00:00".
const std::string Started = "Начало программирования ";
const std::string Done = "Программирование закончено ";
// Expected when the user stops a run after it has marked the update as begun. In both cases that
// look for it the update marker reads 0xFF.
const std::string StoppedAwaiting =
    "Программирование остановлено. Модуль остался в режиме обновления ПО: начните "
    "программирование заново.";

// A hardware row that sees the devices given and opens none of them, with the status given.
TBackend FakeRow(std::vector<TDeviceInfo> devices, FT_STATUS status, const std::string& why) {
    // The lambdas capture the devices, the status and the reason by value, because the row is kept
    // in an adapter choice and used after the arguments of this call are gone.
    return {"fake",
            "on the fake bus",
            TOpenBy::Description | TOpenBy::Serial | TOpenBy::Path,
            true,
            [devices] { return devices; },
            [status, why](const TDeviceAddress&) {
                TOpenResult result;
                result.Status = status;
                result.Reason = why;
                return result;
            }};
}

// Without an argument the module is the simulator's default one, which the mode-query case reads
// as board V17 with version 05.30, the same version as the image.
TAdapterChoice Simulated(const sim::TModuleIdentity& module = {}) {
    TAdapterChoice choice;
    // Simulate has to hold a value before the next line writes the module through it.
    choice.Simulate = sim::TSimOptions{};
    choice.Simulate->Module = module;
    return choice;
}

// One program's windows over the recording skin.
struct TWindows {
    // Both hooks are set before Start, so nothing the logic does afterwards waits in real time,
    // and a time in the log is the fixed text "12:00:00" that can be compared exactly. What Start
    // itself logs is moved to StartLog, which leaves Skin.Log empty: a case then sees only the
    // lines its own actions caused.
    explicit TWindows(const TAdapterChoice& choice) : Session(choice), Logic(Skin, Session) {
        Logic.Update().Pause = [](unsigned) {};
        Logic.Update().TimeText = [] { return std::string("12:00:00"); };
        Logic.Start();
        StartLog = std::exchange(Skin.Log, {});
    }
    // Reads the first byte of the information block in the simulated module's flash. 0xFF means an
    // update was begun and not committed. 0x00 is both the value after a commit and the value of a
    // module that was never touched, so a case that expects 0x00 needs the log to tell the two
    // apart.
    std::uint8_t UpdateMarker() {
        return Session.World()->Locked(
            [](auto& w) { return w.MainModule.Flash[module::InfoBlockAddress]; });
    }
    // The module answers nothing from now on.
    void Silence() {
        // Replaces the handler that the module consults for each request. It can be called before
        // a run or, through Skin.DuringRun, in the middle of one, and the two give different
        // endings in the cases below.
        Session.World()->Locked([](auto& world) {
            world.MainModule.OnRequest = [](const TLanMsg&) {
                return sim::TReaction{sim::TReaction::Silent};
            };
        });
    }
    // As the user does it: the start button, then OK in the warning dialog.
    void Program(bool factoryOutputs) {
        // The run is over when WarningAccepted returns, so a caller can check the log on its next
        // line, and whatever must happen inside a run has to go through Skin.DuringRun. A failed
        // ASSERT_TRUE returns from this helper only: the run is then not started, but the calling
        // test goes on.
        Logic.StartClicked();
        ASSERT_TRUE(Skin.DialogShown);
        Logic.WarningAccepted(factoryOutputs);
    }

    // Logic is constructed from Skin and Session, and members are built in the order they are
    // declared, so these two must stay above it.
    TRecordingSkin Skin;
    TAdapterSession Session;
    TWindowLogic Logic;
    std::vector<std::string> StartLog;  // what the log said when the windows opened
};

TEST(WindowLogic, StartSetsTheTextsOfTheWindows) {
    TWindows w(Simulated());
    // The suffix depends on the images built in, so the expected title is put together from the
    // same question the program can ask, and the test holds for either kind of build.
    EXPECT_EQ(w.Skin.Text(TTextField::Title),
              "Программатор для Nalvik" + std::string(UsesStandInImages() ? " (тест)" : ""));
    // The range 05.23 to 05.30 named here is also what the dialog's plan goes by: further down,
    // 05.23 is accepted and 05.20 is refused.
    EXPECT_EQ(w.Skin.Text(TTextField::Versions),
              "Обновление PCB: V14,V17 Ver: 05.30\r\n"
              "        Обновление доступно для версий:\r\n"
              "        - PCB: V14,V17; Ver: 05.23 - 05.30\r\n");
    // The program's own version changes from build to build, so only its shape, three numbers with
    // dots between them, is checked.
    EXPECT_TRUE(std::regex_match(
        w.Skin.Text(TTextField::Boards),
        std::regex("  Поддерживаемые версии плат: V14,V17   Программа [0-9]+\\.[0-9]+\\.[0-9]+")))
        << w.Skin.Text(TTextField::Boards);
    EXPECT_EQ(w.StartLog, TLines{"Адаптер подключён."});
    EXPECT_EQ(w.Skin.Text(TTextField::Warning), "Конфигурация входов/выходов сохранится.")
        << "the box is clear at start";
    EXPECT_EQ(w.Skin.Maximum, 49152);
    EXPECT_EQ(w.Skin.Position, 0);
    EXPECT_FALSE(w.Skin.DialogShown);
    EXPECT_TRUE(w.Skin.Errors.empty() && w.Skin.Questions.empty()) << "nothing said at start";
    EXPECT_EQ(w.Session.World()->Locked([](auto& world) { return world.Opens; }), 1u)
        << "the adapter opened at start";
}

// What the user does, with the answers to the questions that come, and what the windows show.
struct TCase {
    const char* What;
    std::function<void(TWindows&)> Act;
    // One answer for each question expected, true for OK and false for Cancel. The runner fails a
    // case that leaves an answer unused.
    std::deque<bool> Answers;
    // Runs after Act on the same windows. A check that must be made between two actions, or inside
    // a run, stands in Act instead, because a later run would wipe what it looks at.
    std::function<void(TWindows&)> Expect;
};

// Each row gets windows and a simulated module of its own, so rows can be added, removed or moved
// without touching the others.
const TCase Cases[] = {
    {"the start button shows the dialog; pressed again, brings it to the front",
     [](TWindows& w) {
         w.Logic.StartClicked();
         w.Logic.StartClicked();
     },
     {},
     [](TWindows& w) {
         EXPECT_TRUE(w.Skin.DialogShown);
         // The second click adds one raise and opens no second dialog; the first click does not
         // count as a raise.
         EXPECT_EQ(w.Skin.DialogRaised, 1);
         EXPECT_TRUE(w.Skin.Log.empty()) << "nothing ran";
     }},
    {"Cancel in the dialog hides it and starts nothing",
     [](TWindows& w) {
         w.Logic.StartClicked();
         w.Logic.WarningCancelled();
     },
     {},
     [](TWindows& w) {
         EXPECT_FALSE(w.Skin.DialogShown);
         EXPECT_TRUE(w.Skin.Log.empty());
         EXPECT_FALSE(w.Logic.UsesFactoryOutputs());
     }},
    {"OK with the box ticked records it and runs the whole programming",
     [](TWindows& w) { w.Program(true); },
     {},
     [](TWindows& w) {
         EXPECT_FALSE(w.Skin.DialogShown);
         EXPECT_TRUE(w.Logic.UsesFactoryOutputs());
         // A complete run leaves exactly these four lines: start, verification, the wait after
         // writing, and the end. Other cases rely on that number when they expect a log of size 4.
         EXPECT_EQ(w.Skin.Log, (TLines{Started + "12:00:00", "Проверка",
                                       "Запись завершена. Ожидайте... ", Done + "12:00:00"}));
         EXPECT_EQ(w.Skin.Position, module::ProgressMaximum);
         // Comparing the whole vector checks the order of the tones and also that no other beep
         // was made.
         EXPECT_EQ(w.Skin.Beeps, (std::vector<unsigned>{2000, 2500, 3000}));
         EXPECT_EQ(w.UpdateMarker(), 0x00) << "committed";
         EXPECT_TRUE(w.Skin.Errors.empty());
     }},
    {"OK with the box clear after a run with it ticked records false",
     [](TWindows& w) {
         // The ticked run must come first: if the choice were kept from one run to the next, the
         // true left by it would show after the second run.
         w.Program(true);
         w.Program(false);
     },
     {},
     [](TWindows& w) {
         EXPECT_FALSE(w.Logic.UsesFactoryOutputs());
         EXPECT_EQ(w.Skin.Log.back(), Done + "12:00:00");
     }},
    {"a start inside a run shows no dialog, and OK there neither changes the run's choice nor "
     "starts a second run",
     [](TWindows& w) {
         // The hook is called from inside the run, so these clicks arrive while the first run is
         // still under way. It has to be set before Program, which does not return until the run
         // has ended.
         w.Skin.DuringRun = [&w] {
             w.Logic.StartClicked();
             EXPECT_FALSE(w.Skin.DialogShown);
             // Passes the opposite of the run's own choice, so that an OK taken by mistake would
             // show in UsesFactoryOutputs.
             w.Logic.WarningAccepted(true);
         };
         w.Program(false);
     },
     {},
     [](TWindows& w) {
         EXPECT_FALSE(w.Logic.UsesFactoryOutputs());
         EXPECT_EQ(w.Skin.Log.size(), 4u) << "one run, not restarted";
         EXPECT_EQ(w.UpdateMarker(), 0x00);
     }},
    {"an OK that no open dialog asked for starts nothing: before any start, after Cancel, and "
     "a second OK after the one that ran",
     [](TWindows& w) {
         // No dialog has been opened yet. This OK and the one after Cancel both pass true, and the
         // only real run passes false, so a stray OK that was recorded without a later run could
         // be noticed as well.
         w.Logic.WarningAccepted(true);
         w.Logic.StartClicked();
         w.Logic.WarningCancelled();
         w.Logic.WarningAccepted(true);
         EXPECT_TRUE(w.Skin.Log.empty()) << "no run without the dialog's own OK";
         w.Program(false);
         // The log cannot reveal a second run, because a new run starts the log afresh and would
         // leave the same four lines. The number of times the adapter was opened is compared
         // instead.
         const auto opens = [&w] {
             return w.Session.World()->Locked([](auto& x) { return x.Opens; });
         };
         const auto afterTheRun = opens();
         w.Logic.WarningAccepted(true);
         EXPECT_EQ(opens(), afterTheRun) << "no second run";
     },
     {},
     [](TWindows& w) {
         EXPECT_FALSE(w.Logic.UsesFactoryOutputs());
         EXPECT_EQ(w.Skin.Log.size(), 4u);
     }},
    {"Escape when nothing runs asks nothing",
     [](TWindows& w) { w.Logic.EscapePressed(); },
     {},
     [](TWindows& w) {
         EXPECT_TRUE(w.Skin.Questions.empty());
         EXPECT_FALSE(w.Logic.IsStopRequested());
     }},
    {"Escape during a run asks; Cancel lets the run go on to its end",
     [](TWindows& w) {
         // The question comes up inside the run and takes the single answer below, false, which
         // stands for Cancel.
         w.Skin.DuringRun = [&w] { w.Logic.EscapePressed(); };
         w.Program(false);
     },
     {false},
     [](TWindows& w) {
         // This question is recorded with its box title. The question about a link fault, in a
         // later case, leaves QuestionBoxes empty, and that is how the two kinds are told apart.
         EXPECT_EQ(w.Skin.QuestionBoxes, TLines{"Остановить программирование"});
         EXPECT_FALSE(w.Logic.IsStopRequested());
         EXPECT_EQ(w.Skin.Log.back(), Done + "12:00:00");
         EXPECT_EQ(w.UpdateMarker(), 0x00);
     }},
    {"Escape and OK during a run stop it in the write pass; the next run completes",
     [](TWindows& w) {
         w.Skin.DuringRun = [&w] { w.Logic.EscapePressed(); };
         w.Program(false);
         // Only two lines: the run ended before it reached verification. These checks stand in Act
         // because the second Program below clears the log and finishes the update.
         EXPECT_EQ(w.Skin.Log, (TLines{Started + "12:00:00", StoppedAwaiting}));
         EXPECT_EQ(w.Skin.Position, 0) << "the bar is reset";
         EXPECT_EQ(w.Skin.Text(TTextField::Percent), "");
         // The marker becomes 0xFF when the update begins and goes back to 0x00 only at the
         // commit, so a stop in between leaves 0xFF. That is the state the log line describes to
         // the user.
         EXPECT_EQ(w.UpdateMarker(), 0xFF) << "begun, never committed";
         // The request is still set after the stopped run. The next run completes all the same, so
         // a start must not inherit it.
         EXPECT_TRUE(w.Logic.IsStopRequested());
         EXPECT_TRUE(w.Skin.IsEnabled(TControl::ModeQueryButton));
         // DuringRun is not set again and the only answer is already used: this run has to reach
         // its end with no further question.
         w.Program(false);
     },
     {true},
     [](TWindows& w) {
         EXPECT_EQ(w.Skin.Log.back(), Done + "12:00:00");
         EXPECT_EQ(w.UpdateMarker(), 0x00);
     }},
    {"closing the window during a run asks first; OK stops the run and lets the window close",
     [](TWindows& w) {
         // Starts as the opposite of the expected result, so the case fails if the hook is never
         // called.
         bool closes = false;
         // The hook refers to a local variable of Act, so no run may be started after Act returns.
         // Expect only reads what was recorded.
         w.Skin.DuringRun = [&] { closes = w.Logic.CloseRequested(); };
         w.Program(false);
         EXPECT_TRUE(closes);
     },
     {true},
     [](TWindows& w) {
         EXPECT_EQ(w.Skin.QuestionBoxes, TLines{"Остановить программирование"});
         EXPECT_TRUE(w.Logic.IsStopRequested());
         EXPECT_EQ(w.Skin.Log, (TLines{Started + "12:00:00", StoppedAwaiting}));
         EXPECT_EQ(w.UpdateMarker(), 0xFF);
     }},
    {"closing the window during a run, Cancel: the window stays and the run goes on",
     [](TWindows& w) {
         // Starts as true for the same reason: only a real refusal from CloseRequested can turn it
         // to false.
         bool closes = true;
         w.Skin.DuringRun = [&] { closes = w.Logic.CloseRequested(); };
         w.Program(false);
         EXPECT_FALSE(closes);
     },
     {false},
     [](TWindows& w) {
         EXPECT_FALSE(w.Logic.IsStopRequested());
         EXPECT_EQ(w.Skin.Log.back(), Done + "12:00:00");
     }},
    {"closing the window when nothing runs asks nothing",
     [](TWindows& w) { EXPECT_TRUE(w.Logic.CloseRequested()); },
     {},
     [](TWindows& w) { EXPECT_TRUE(w.Skin.Questions.empty()); }},
    {"a module that falls silent in the write pass: the log says how the run ended and that "
     "the module waits for a new one",
     [](TWindows& w) {
         // Falling silent inside the write pass means the update has already begun, so the last
         // line must tell the user to start again. Compare the next case, where silence comes
         // before anything is marked.
         w.Skin.DuringRun = [&w] { w.Silence(); };
         w.Program(false);
     },
     {},
     [](TWindows& w) {
         // An ASSERT, because the next check reads the third line and must not index past the end
         // of a shorter log.
         ASSERT_EQ(w.Skin.Log.size(), 3u);
         EXPECT_EQ(w.Skin.Log[2],
                   "Программирование прервано: модуль не отвечает. Модуль остался в режиме "
                   "обновления ПО: начните программирование заново.");
         EXPECT_EQ(w.Skin.Position, 0);
     }},
    {"a silent module and Cancel at the question before the update is marked: the log says "
     "that the firmware is as it was",
     [](TWindows& w) {
         // The module is silent before the start button is pressed. The dialog still opens, and
         // the run then asks about the connection before it changes anything. Cancel leaves one
         // line in the log, without the usual start line, and the marker stays 0x00.
         w.Silence();
         w.Program(false);
     },
     {false},
     [](TWindows& w) {
         EXPECT_EQ(w.Skin.Questions, TLines{"Проверьте подключение модуля к сети и нажмите ОК"});
         EXPECT_TRUE(w.Skin.QuestionBoxes.empty()) << "a fault of the link is asked as an error";
         EXPECT_EQ(w.Skin.Log, TLines{"Программирование отменено. Прошивка модуля не изменялась."});
         EXPECT_EQ(w.UpdateMarker(), 0x00);
     }},
    {"the warning says what OK will do: the configuration kept with the box clear, not kept "
     "with it ticked",
     [](TWindows& w) {
         // The ticked text is checked here, between the two calls. Unticking must then bring back
         // the text shown at start.
         w.Logic.FactoryOutputsTicked(true);
         EXPECT_EQ(w.Skin.Text(TTextField::Warning), "Конфигурация входов/выходов не сохранится!");
         w.Logic.FactoryOutputsTicked(false);
     },
     {},
     [](TWindows& w) {
         EXPECT_EQ(w.Skin.Text(TTextField::Warning), "Конфигурация входов/выходов сохранится.");
     }},
    {"the mode query reports the module in the log",
     [](TWindows& w) { w.Logic.ModeQueryClicked(); },
     {},
     [](TWindows& w) {
         // The last line appears because the default module already has the image's version,
         // 05.30.
         EXPECT_EQ(w.Skin.Log, (TLines{"Процесс обновления ПО ещё не начат;",
                                       "PCB: V17; Текущая версия: 05.30  от 23.09.2020;",
                                       "Разрешено обновление ПО",
                                       "В модуле уже версия 05.30, которую записывает эта "
                                       "программа: обновлять его не нужно"}));
     }},
    {"the change-log window opens afresh at each click, and its button is off during a run",
     [](TWindows& w) {
         w.Logic.ChangeLogClicked();
         w.Logic.ChangeLogClicked();
         w.Program(false);
     },
     {},
     [](TWindows& w) {
         EXPECT_EQ(w.Skin.ChangeLogsShown, 2);
         // Disabled remembers that the button was off at some moment, while IsEnabled gives its
         // state now. Both are needed to show that it went off for the run and came back after it.
         EXPECT_TRUE(w.Skin.Disabled[TControl::ChangeLogButton]);
         EXPECT_TRUE(w.Skin.IsEnabled(TControl::ChangeLogButton));
     }},
};

TEST(WindowLogic, WhatTheUserDoesAndWhatTheWindowsShow) {
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.What);
        TWindows w(Simulated());
        // Set after the windows have opened, so an answer cannot be used up by anything that
        // happens at start.
        w.Skin.Answers = c.Answers;
        c.Act(w);
        c.Expect(w);
        EXPECT_TRUE(w.Skin.Answers.empty()) << "a question that should have come did not";
    }
}

// Every failure to open the adapter is said in the window, in Russian, with what to do; nothing
// is opened by guessing among several adapters.
TEST(WindowLogic, AnAdapterThatCannotBeOpenedIsSaid) {
    // The two devices share a description and differ in serial number and path, so the description
    // alone cannot choose between them.
    const TDeviceInfo first{AdapterDescription, "FT00A1", "/dev/ttyUSB0"};
    const TDeviceInfo second{AdapterDescription, "FT00B2", "/dev/ttyUSB1"};
    const TOpenResult notFound{FT_DEVICE_NOT_FOUND, nullptr, "no adapter found"};
    const TOpenResult inUse = InUse("/dev/ttyUSB0");
    const TOpenResult noDriver{FT_OTHER_ERROR, nullptr,
                               "FTDI D2XX driver not installed (ftd2xx.dll); see README"};
    const struct {
        const char* What;
        std::string Serial;
        std::string Port;
        std::vector<TDeviceInfo> Devices;
        // A reference: the results above must be declared before the table and live as long as it
        // does.
        const TOpenResult& Opening;
        // Fragments, not whole messages: each must occur in both errors, while the wording around
        // them is free to change.
        std::vector<std::string> Says;
    } cases[] = {
        {"two adapters, no serial number",
         "",
         "",
         {first, second},
         notFound,
         {"несколько адаптеров", "FT00A1", "FT00B2", "--serial"}},
        {"a serial number that no adapter has",
         "FT00C3",
         "",
         {first, second},
         notFound,
         {"«FT00C3» не найден", "FT00A1, FT00B2"}},
        {"no adapter plugged in", "", "", {}, notFound, {"не найден", "Подключите адаптер"}},
        {"a port that is not there", "", "COM9", {}, notFound, {"«COM9» не найден", "Проверьте"}},
        {"the adapter held by another program", "", "", {first}, inUse, {"закройте"}},
        {"the driver library missing",
         "",
         "",
         {first},
         noDriver,
         {"Драйвер адаптера не установлен: установите драйвер FTDI (CDM)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TAdapterChoice choice;
        choice.Serial = c.Serial;
        choice.Port = c.Port;
        choice.Hardware = {FakeRow(c.Devices, c.Opening.Status, c.Opening.Reason)};
        TWindows w(choice);
        EXPECT_TRUE(w.Skin.Errors.empty()) << "no box at start";
        ASSERT_EQ(w.StartLog.size(), 1u);
        // "не " is found in every failure line expected here and is absent from "Адаптер
        // подключён.", so it separates failure from success without fixing the wording.
        EXPECT_NE(w.StartLog[0].find("не "), std::string::npos) << "the log says it at start";
        // The dialog opens even without an adapter. The failure is reported after OK, and once
        // more for the mode query, which makes the two errors counted below.
        w.Program(false);
        w.Logic.ModeQueryClicked();
        ASSERT_EQ(w.Skin.Errors.size(), 2u);
        for (const std::string& error : w.Skin.Errors) {
            for (const std::string& word : c.Says)
                EXPECT_NE(error.find(word), std::string::npos) << error;
            // A new row needs a Reason with some text in it: searching for an empty string finds
            // it at position 0, and this check would fail.
            EXPECT_EQ(error.find(c.Opening.Reason), std::string::npos)
                << "the driver layer's English words: " << error;
        }
        EXPECT_TRUE(w.Skin.Log.empty()) << "no procedure ran";
    }
}

}  // namespace

namespace {

// Before the dialog shows, the module is asked what it has: the dialog's first line says the
// board, the version it has and the one it will get, or why that cannot be said.
TEST(WindowLogic, TheDialogSaysWhatTheRunWillDoToTheModuleConnected) {
    // Codes are given in hex and shown digit for digit: board 0x17 with minor 0x25 reads as V17
    // and 05.25, not as the decimal values 23 and 37.
    const auto module = [](std::uint8_t board, std::uint8_t minor, std::uint8_t check = 2) {
        sim::TModuleIdentity identity;
        identity.Board = board;
        identity.Minor = minor;
        // The default 2 is the check value that confirms a V14 board. With 1 the same board is
        // refused and its version counts as unreadable.
        identity.BoardCheck = check;
        return identity;
    };
    const struct {
        const char* What;
        sim::TModuleIdentity Module;
        bool Silent;
        const char* Says;
    } cases[] = {
        {"an older version", module(0x17, 0x25), false, "Модуль V17: 05.25 → 05.30"},
        {"a V14 board, confirmed by its check", module(0x14, 0x23), false,
         "Модуль V14: 05.23 → 05.30"},
        {"the image's own version", module(0x17, 0x30), false,
         "Модуль V17: 05.30, эта версия будет записана заново"},
        {"a version the run refuses", module(0x17, 0x20), false,
         "Модуль V17: 05.20, эту версию программа не обновляет"},
        {"a board the run refuses", module(0x10, 0x30), false,
         "Модуль с платой V10 эта программа не обновляет"},
        {"a V14 board its check refuses", module(0x14, 0x30, 1), false,
         "Версию модуля прочесть не удалось"},
        {"a silent module", module(0x17, 0x25), true,
         "Модуль не ответил: проверьте подключение и режим программирования"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TWindows w(Simulated(c.Module));
        // Silenced after the windows opened and before the click, so it is the dialog's own
        // question to the module that goes unanswered.
        if (c.Silent) w.Silence();
        w.Logic.StartClicked();
        EXPECT_TRUE(w.Skin.DialogShown);
        EXPECT_EQ(w.Skin.Text(TTextField::Plan), c.Says);
        EXPECT_TRUE(w.Skin.Log.empty() && w.Skin.Errors.empty() && w.Skin.Questions.empty())
            << "asking the module says nothing else";
        EXPECT_EQ(w.UpdateMarker(), 0x00) << "nothing written";
    }
    // No adapter: the dialog says so, and OK still starts nothing without it.
    TAdapterChoice none;
    none.Hardware = {};
    TWindows w(none);
    w.Logic.StartClicked();
    EXPECT_EQ(w.Skin.Text(TTextField::Plan), "Адаптер не подключён: программирование не начнётся");
}

// A run's log stays in the window after the run until the next run starts, and the button
// saves what the window shows to the file the user chose, as UTF-8; a file that cannot be
// written is said in Russian, with what to do.
std::string Utf8(const std::filesystem::path& path) {
    // u8string gives UTF-8 on every platform, whereas string() on Windows converts to the system
    // code page and could lose the Cyrillic file names. The bytes are copied because C++20 returns
    // them as char8_t.
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

TEST(WindowLogic, TheLogOfARunStaysAndIsSavedToTheFileChosen) {
    // The clock's tick count in the name keeps this folder apart from one left by an earlier run.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("window-log-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    TWindows w(Simulated());
    EXPECT_TRUE(w.Skin.IsEnabled(TControl::SaveLogButton)) << "a line in the log to save";
    w.Program(false);
    // A copy, since the same lines are needed twice: to build the expected file and to show that
    // saving did not change the log.
    const TLines run = w.Skin.Log;
    ASSERT_EQ(run.size(), 4u);
    EXPECT_TRUE(w.Skin.Disabled[TControl::SaveLogButton]) << "off during the run";
    EXPECT_TRUE(w.Skin.IsEnabled(TControl::SaveLogButton));

    const std::filesystem::path path = folder / u8"журнал.txt";
    // One entry for each time the file dialog opens: the first click gets a path, the second
    // nullopt, which stands for Cancel.
    w.Skin.SaveNames = {Utf8(path), std::nullopt};
    w.Logic.SaveLogClicked();
    std::stringstream saved;
    // Binary mode keeps line ends and a leading byte order mark as they are on disk, so the
    // comparison is byte for byte.
    saved << std::ifstream(path, std::ios::binary).rdbuf();  // closed again: Windows removes
                                                             // no open file
#ifdef _WIN32
    std::string expected = "\xEF\xBB\xBF";
    const char* end = "\r\n";
#else
    std::string expected;
    const char* end = "\n";
#endif
    // Each line gets an end, the last one too. On Windows the file begins with the UTF-8 byte
    // order mark and uses CR LF; elsewhere there is no mark and a bare LF.
    for (const std::string& line : run) expected += line + end;
    EXPECT_EQ(saved.str(), expected);
    EXPECT_TRUE(std::regex_match(w.Skin.Suggested.at(0),
                                 std::regex("nalvik-20[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{4}\\.txt")))
        << w.Skin.Suggested[0];
    w.Logic.SaveLogClicked();  // cancelled in the dialog
    EXPECT_TRUE(w.Skin.Errors.empty());
    EXPECT_EQ(w.Skin.Log, run) << "kept after the run";

    // The system refuses each path for a different reason, and the texts follow its error, which
    // is why a folder reads differently on Windows. /dev/full can be opened but fails every write
    // for lack of space, so that row passes only if the result of writing is checked, not just
    // that of opening.
    const struct {
        std::string Path;
        const char* Says;
    } refusals[] = {
        {Utf8(folder / u8"нет" / u8"журнал.txt"), "такой папки нет"},
#ifdef _WIN32
        {Utf8(folder), "нет прав на запись сюда"},
#else
        {Utf8(folder), "это имя папки, а не файла"},
        {"/dev/full", "на диске нет места"},
#endif
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.Path);
        // Errors pile up in the skin, so they are cleared to make the count below speak of this
        // row alone.
        w.Skin.Errors.clear();
        w.Skin.SaveNames = {r.Path};
        w.Logic.SaveLogClicked();
        ASSERT_EQ(w.Skin.Errors.size(), 1u);
        EXPECT_EQ(w.Skin.Errors[0], "Журнал не сохранён в «" + r.Path + "»: " + r.Says +
                                        ". Выберите другую папку или другое имя файла и "
                                        "сохраните журнал ещё раз.");
    }
    std::filesystem::remove_all(folder);
}

// During a run the window shows the time it has taken and, once the pace is known, the time it
// still needs; after it, the time it took.
TEST(WindowLogic, ARunShowsItsElapsedTimeAndTheTimeLeft) {
    TWindows w(Simulated());
    TRunPace::Clock::time_point now{};
    // Time moves only when the logic asks for it, 10 ms at each call, so a hundred calls make one
    // second. With Pause doing nothing, the real clock would hardly advance during a run.
    w.Logic.Now = [&now] { return now += std::chrono::milliseconds(10); };
    w.Program(false);
    ASSERT_FALSE(w.Skin.RunTimes.empty());
    EXPECT_EQ(w.Skin.RunTimes.front(), "прошло 0:00");
    // The first texts have no remaining time, as the pace is not known yet, so the check asks for
    // at least one text with it and not for all.
    const auto withLeft = std::count_if(
        w.Skin.RunTimes.begin(), w.Skin.RunTimes.end(),
        [](const std::string& t) { return t.find(", осталось ≈ ") != std::string::npos; });
    EXPECT_GT(withLeft, 0) << "the time left was shown";
    // regex_match must cover the whole text, so a remaining time still attached after the run
    // would fail here.
    EXPECT_TRUE(
        std::regex_match(w.Skin.Text(TTextField::RunTime), std::regex("прошло [0-9]+:[0-9]{2}")))
        << "after the run, the time it took: " << w.Skin.Text(TTextField::RunTime);
    // A hundred readings of this clock fall within one displayed second. Setting the text at each
    // reading would record long rows of equal texts.
    EXPECT_LT(w.Skin.RunTimes.size(), 2000u) << "set only when its text changes";
    w.Logic.ModeQueryClicked();
    EXPECT_EQ(w.Skin.RunTimes.back(), w.Skin.Text(TTextField::RunTime)) << "no time for a query";
}

// In an English locale the windows read English throughout: every text the logic sets, the
// dialog's plan, the log, questions and time of a whole run, of a mode query, of a run whose
// module falls silent and of one cancelled at its question.
TEST(WindowLogic, AnEnglishLocaleReadsEnglishThroughout) {
    // The language is global and the other tests expect Russian, so the destructor puts it back
    // however the test ends. It is chosen before any windows are built, because the texts are set
    // when they start.
    struct TEnglishMeanwhile {
        TEnglishMeanwhile() { ChooseLanguage(TLanguage::English); }
        ~TEnglishMeanwhile() { ChooseLanguage(TLanguage::Russian); }
    } english;
    TLines shown;
    const auto gather = [&shown](const TWindows& w) {
        for (const TLines* lines : std::initializer_list<const TLines*>{
                 &w.StartLog, &w.Skin.Log, &w.Skin.Questions, &w.Skin.Errors, &w.Skin.RunTimes})
            shown.insert(shown.end(), lines->begin(), lines->end());
        for (const auto& [field, text] : w.Skin.Texts) shown.push_back(text);
    };
    {
        // Each run has windows of its own. This one covers the finished run and the query, the
        // next two the run broken off and the one cancelled.
        TWindows w(Simulated());
        w.Logic.FactoryOutputsTicked(true);
        w.Program(true);
        w.Logic.ModeQueryClicked();
        gather(w);
    }
    {
        TWindows w(Simulated());
        w.Skin.DuringRun = [&w] { w.Silence(); };
        w.Program(false);
        gather(w);
    }
    {
        TWindows w(Simulated());
        w.Silence();
        w.Skin.Answers = {false};
        w.Program(false);
        gather(w);
        EXPECT_EQ(w.Skin.Log,
                  TLines{"Programming cancelled. The module's firmware was not changed."});
    }
    // Guards the loop below, which would pass without checking anything if the gathering had found
    // no texts.
    EXPECT_GT(shown.size(), 20u);
    for (const std::string& text : shown) EXPECT_FALSE(HasCyrillic(text)) << text;
}

// While the window waits, pulling the adapter and plugging it in again is said in the log, and
// the adapter is opened again; during a run nothing looks.
TEST(WindowLogic, APulledOrPluggedAdapterIsSaidWhileTheWindowWaits) {
    // Declared before the windows so that it outlives them: the backend row made from it is used
    // until they are gone.
    sim::TSimWorld world;
    // Shared, because the row is copied into the choice and on into the session. Each copy of the
    // lambda holds the same flag, so changing it here reaches the list that the session reads.
    auto plugged = std::make_shared<bool>(true);
    TBackend row = world.Backend();
    row.Default = true;
    // The original List is captured before the assignment replaces it, so the new function calls
    // the old one and not itself.
    row.List = [plugged, list = row.List] {
        return *plugged ? list() : std::vector<TDeviceInfo>{};
    };
    TAdapterChoice choice;
    choice.Hardware = {row};
    TWindows w(choice);
    ASSERT_EQ(w.StartLog, TLines{"Адаптер подключён."});
    // Pulling has two sides: the device vanishes from the list, and the open connection in the
    // simulated world is cut.
    const auto pull = [&] {
        *plugged = false;
        world.Unplug();
    };
    // The reverse order of pull: the connection is restored first, so the device works by the time
    // the list shows it.
    const auto plug = [&] {
        world.Replug();
        *plugged = true;
    };
    w.Logic.IdleTick();
    EXPECT_TRUE(w.Skin.Log.empty()) << "nothing changed, nothing said";
    pull();
    // Two ticks after one pull must give one line: the change is reported, not the state.
    w.Logic.IdleTick();
    w.Logic.IdleTick();
    EXPECT_EQ(w.Skin.Log, TLines{"Адаптер отключён."});
    plug();
    w.Logic.IdleTick();
    EXPECT_EQ(w.Skin.Log, (TLines{"Адаптер отключён.", "Адаптер подключён."}));
    EXPECT_TRUE(w.Session.Adapter().IsConnected()) << "opened again";
    // A query needs a working connection, so it shows that the adapter was reopened and not merely
    // listed again.
    w.Logic.ModeQueryClicked();
    EXPECT_EQ(w.Skin.Log.back(),
              "В модуле уже версия 05.30, которую записывает эта программа: обновлять его не нужно")
        << "the replugged adapter works";

    // Only the list changes here and the connection stays, so the run can finish. A tick that did
    // look would find no adapter and log it. The flag is put back before the hook returns, so
    // later ticks see no change.
    w.Skin.DuringRun = [&] {
        *plugged = false;
        w.Logic.IdleTick();
        *plugged = true;
    };
    w.Program(false);
    EXPECT_EQ(w.Skin.Log.back(), Done + "12:00:00") << "the run went on, nothing said inside it";
    // The four lines of a complete run: the start cleared the earlier lines about the adapter and
    // the query.
    EXPECT_EQ(w.Skin.Log.size(), 4u);
}

}  // namespace
