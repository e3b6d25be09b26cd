// The bench's pure parts: the children's events read back, the rows they fill, the adapters
// that --all takes, and two options that name one adapter.
#include <gtest/gtest.h>
#include <clocale>
#include <filesystem>
#include <fstream>

#include "cli/Bench.h"
#include "cli/BenchRow.h"
#include "link/AdapterDescription.h"
#include "runs/ChildEvent.h"
#include "runs/JsonEvents.h"
#include "texts/Translation.h"
#include "update/UpdateTexts.h"

using namespace nalvik;
using namespace nalvik::cli;

// Each event is written by the function a run uses and parsed again, so the writer and the reader
// are held to the same format.
TEST(ChildEvent, ReadsBackWhatARunWrites) {
    const auto progress = ParseChildEvent(ProgressEvent({"verify", 0x2F40}, 750, 1000));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->Event, "progress");
    EXPECT_EQ(progress->Pass, "verify");
    // 750 of 1000 is 75 percent; the reader returns the share and not the two counts.
    EXPECT_DOUBLE_EQ(progress->Percent, 75.0);

    // Quotes, backslashes, control characters and Cyrillic come back as they were written.
    const std::string text = "Проверьте \"кабель\"\\\t\x01 ок";
    const auto message = ParseChildEvent(TextEvent("question", text));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Event, "question");
    EXPECT_EQ(message->Text, text);

    EXPECT_EQ(ParseChildEvent(OutcomeEvent("no answer"))->Outcome, "no answer");
    EXPECT_EQ(ParseChildEvent(EndEvent(130))->Exit, 130);

    // An empty line, plain text, an object without an event, a string cut short and a stray
    // character after the object must all give no event, not a half-filled one.
    for (const std::string bad : {"", "progress 10%", "{\"text\":\"no event\"}",
                                  "{\"event\":\"log\",\"text\":\"cut", "{\"event\":\"end\"}x"})
        EXPECT_FALSE(ParseChildEvent(bad)) << bad;
}

// The adapter and run members go in front of the run's own, and a quote in the adapter's name is
// escaped. The parser must still read a line extended in this way.
TEST(ChildEvent, BenchFieldsComeFirst) {
    EXPECT_EQ(WithBenchFields(EndEvent(0), "FT12\"3", "program"),
              R"({"adapter":"FT12\"3","run":"program","event":"end","exit":0})");
    const auto event = ParseChildEvent(WithBenchFields(TextEvent("log", "x"), "A", "query"));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->Text, "x");
}

// One row takes all the events in turn, so each check depends on the events applied before it.
TEST(BenchRow, EventsFillTheRow) {
    TBenchRow row;
    const std::vector<std::string> ignored = {"nalvik-flash: test build"};
    // Dereferences the parsed event without a check, so the lines passed here must be valid
    // events.
    const auto apply = [&](const std::string& line) {
        ApplyEvent(row, *ParseChildEvent(line), ignored);
    };
    // While QueryAfter is false a version line fills Before, and After keeps its "-".
    apply(TextEvent("log", "PCB: V14; Текущая версия: 05.23  от 01.02.2019;"));
    EXPECT_EQ(row.Board, "V14");
    EXPECT_EQ(row.Before, "05.23");
    EXPECT_EQ(row.After, "-");
    // This text is in the ignored list, so the reason stays the log line that came before.
    apply(TextEvent("message", "nalvik-flash: test build"));
    EXPECT_EQ(ReasonOf(row), "PCB: V14; Текущая версия: 05.23  от 01.02.2019;") << "ignored";
    apply(TextEvent("message", "nalvik-flash: the adapter was lost"));
    // The program's name and the colon in front of the message are cut off.
    EXPECT_EQ(ReasonOf(row), "the adapter was lost");
    // From here on a version line fills After and leaves Before alone.
    row.QueryAfter = true;
    apply(TextEvent("log", "PCB: V14; Текущая версия: 05.31  от 01.02.2021;"));
    EXPECT_EQ(row.Before, "05.23");
    EXPECT_EQ(row.After, "05.31");
    EXPECT_FALSE(row.Unsupported);
    apply(TextEvent("log", texts::VersionNotSupported()));
    EXPECT_TRUE(row.Unsupported);

    row.State = TRowState::Running;
    row.Run = "program";
    apply(ProgressEvent({"write", 0x1100}, 1, 8));
    // 1 of 8 is 12.5 percent; only the "12" is compared, which leaves the decimals open.
    EXPECT_NE(StateText(row).find("program write 12"), std::string::npos) << StateText(row);
    row.State = TRowState::Failed;
    row.Reason = "no answer";
    // Once Reason is set to "no answer", the earlier text about the lost adapter no longer shows.
    EXPECT_EQ(StateText(row), "failed: no answer");
    // The adapter's name is empty here, so this also shows that its column is padded and the board
    // begins at offset 17.
    EXPECT_EQ(RowLine(row).find("V14"), 17u) << "columns: " << RowLine(row);
}

TEST(BenchRow, TheTableSpeaksRussianInARussianLocale) {
    // Stops before the language is switched if the locale is not installed; the decimal comma in
    // the cases below needs it.
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr) << "scripts/setup makes the locale";
    ChooseLanguage(TLanguage::Russian);
    // Builds a row from the fields that StateText is tested on. The cases without progress pass -1
    // as the percentage, and no number appears in their text.
    const auto row = [](TRowState state, const char* run, const char* pass, double percent,
                        const char* reason) {
        TBenchRow r;
        r.State = state;
        r.Run = run;
        r.Pass = pass;
        r.Percent = percent;
        r.Reason = reason;
        r.QueryAfter = std::string(run) == "query";
        return r;
    };
    const struct {
        TBenchRow Row;
        std::string State;
    } cases[] = {
        {row(TRowState::Waiting, "", "", -1, ""), "ожидает"},
        {row(TRowState::Running, "query", "", -1, ""), "опрос"},
        {row(TRowState::Running, "program", "write", 36.1, ""), "программирование запись 36,1%"},
        {row(TRowState::Running, "program", "verify", 99.5, ""), "программирование проверка 99,5%"},
        {row(TRowState::Done, "", "", -1, ""), "готово"},
        {row(TRowState::Stopped, "", "", -1, ""), "остановлено"},
        {row(TRowState::Failed, "", "", -1, "модуль не отвечает"),
         "не удалось: модуль не отвечает"},
        {row(TRowState::Refused, "", "", -1, ""), "отказано"},
    };
    for (const auto& c : cases) EXPECT_EQ(StateText(c.Row), c.State);
    // The search compares bytes, so a Latin letter, digit or punctuation mark left in the header
    // is found and fails the check.
    EXPECT_EQ(TableHeader().find_first_not_of(" абвгдеёжзийклмнопрстуфхцчшщъыьэюя"),
              std::string::npos)
        << TableHeader();
    // Language and locale hold for the whole process, so both are set back for the tests that run
    // after this one.
    ChooseLanguage(TLanguage::English);
    std::setlocale(LC_ALL, "C");
}

TEST(BenchRow, VersionLineOnlyWhenItIsOne) {
    std::string board, version;
    for (const char* line : {"PCB: V17; Текущая версия: 05.30  от 23.09.2020;",
                             "PCB: V17; Current version: 05.30  of 23.09.2020;"}) {
        // Cleared for each line, so that values from the line before cannot satisfy the checks.
        board = version = "";
        EXPECT_TRUE(ParseVersionLine(line, board, version)) << line;
        EXPECT_EQ(board, "V17");
        EXPECT_EQ(version, "05.30");
    }
    // These lack the version part, the second half of the version number, or the semicolon after
    // the board, so none may pass as a version line.
    for (const char* other : {"Разрешено обновление ПО", "PCB: V17", "PCB: V17; Текущая версия: 05",
                              "PCB: V17: 05.30; version"})
        EXPECT_FALSE(ParseVersionLine(other, board, version)) << other;
}

TEST(BenchRow, ARefusalKeepsItsWholeReasonWithinTheWidth) {
    TBenchRow row;
    row.Adapter = "FT5XJ0A1";
    row.Board = "V14";
    row.Before = "04.30";
    row.State = TRowState::Refused;
    row.Reason = texts::VersionNotSupported();
    const std::vector<std::string> lines = RowLines(row, 79);
    // The reason has to be long enough to wrap, or the checks on continuation lines would test
    // nothing.
    ASSERT_GT(lines.size(), 1u);
    // The state column starts after the adapter, board, before and after columns.
    const std::size_t stateColumn = RowLine(row).find("refused");
    std::string state;
    for (const std::string& line : lines) {
        // FitWidth returns a line unchanged only when it already fits, which makes it a test of
        // width in characters.
        EXPECT_EQ(FitWidth(line, 79), line) << "wider than 79: " << line;
        // The loop variable is a reference, so comparing addresses tells the first line from the
        // continuation lines, which must be blank up to the state column.
        if (&line != &lines.front()) {
            EXPECT_EQ(line.substr(0, stateColumn), std::string(stateColumn, ' ')) << line;
        }
        // Drops the columns before the state and joins the pieces with one space; the result
        // equals StateText only if wrapping lost or repeated no word.
        state += (state.empty() ? "" : " ") + line.substr(stateColumn);
    }
    EXPECT_EQ(state, StateText(row));
}

TEST(BenchRow, FitWidthCountsCharactersNotBytes) {
    // The word has 8 characters in 16 bytes of UTF-8; a cut after 4 bytes would leave only two
    // letters.
    EXPECT_EQ(FitWidth("Проверка", 4), "Пров");
    // A text shorter than the width comes back without padding.
    EXPECT_EQ(FitWidth("ab", 4), "ab");
}

TEST(Bench, AllTakesEachAdapterOnceByItsSerialNumberOrPath) {
    const auto adapter = [](const char* backend, const char* serial, const char* path) {
        return TListedDevice{backend, {AdapterDescription, serial, path}};
    };
    // A device with another description is left out. An adapter seen by two backends is taken
    // once, by its serial number, and one without a serial number is taken by its path.
    const struct {
        const char* Name;
        std::vector<TListedDevice> Devices;
        std::vector<std::string> Serials, Ports;
    } cases[] = {
        {"none", {{"tty", {"Other device", "X1", "/dev/ttyUSB0"}}}, {}, {}},
        {"two backends see the same two",
         {adapter("ftdi", "FT1", "1-1"), adapter("ftdi", "FT2", "1-2"),
          adapter("tty", "FT1", "/dev/ttyUSB0"), adapter("tty", "FT2", "/dev/ttyUSB1")},
         {"FT1", "FT2"},
         {}},
        {"the backend that sees more wins",
         {adapter("ftdi", "FT1", "1-1"), adapter("tty", "FT1", "/dev/ttyUSB0"),
          adapter("tty", "", "/dev/ttyUSB1")},
         {"FT1"},
         {"/dev/ttyUSB1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBenchPlan plan;
        AddAdaptersInReach(c.Devices, plan);
        EXPECT_EQ(plan.Serials, c.Serials);
        EXPECT_EQ(plan.Ports, c.Ports);
    }
}

TEST(Bench, TwoOptionsThatNameOneAdapterAreFound) {
    // A serial device and a link to it, as /dev/ttyUSB0 and a /dev/serial/by-id/ name are.
    const auto dir = std::filesystem::path(testing::TempDir()) / "bench-named-twice";
    // Clears what an earlier run left behind, since create_symlink throws when the link already
    // exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string device = (dir / "ttyUSB0").string(), link = (dir / "by-id").string();
    // The file has to exist for the link to lead to a real device path.
    std::ofstream(device).put('\n');
    std::filesystem::create_symlink(device, link);
    // FT1 is listed by two backends, once with the device file made above, so its serial number
    // and that path mean one adapter.
    const std::vector<TListedDevice> devices = {
        {"ftdi", {AdapterDescription, "FT1", "1-1"}},
        {"tty", {AdapterDescription, "FT1", device}},
        {"tty", {AdapterDescription, "FT2", "/dev/ttyUSB7"}},
    };
    using TPair = std::pair<std::string, std::string>;
    // Twice holds the two options as they were given: a link is reported under its own name and
    // not under the device it leads to. Paths that do not exist must still be found equal when
    // they are the same text.
    const struct {
        const char* Name;
        std::vector<std::string> Serials, Ports;
        std::optional<TPair> Twice;
    } cases[] = {
        {"each names its own", {"FT2"}, {link, "/dev/ttyUSB3"}, std::nullopt},
        {"a serial number and its adapter's device by a link",
         {"FT1"},
         {link},
         TPair{"--serial FT1", "--port " + link}},
        {"one device by two paths",
         {},
         {device, link},
         TPair{"--port " + device, "--port " + link}},
        {"one serial number twice", {"FT2", "FT2"}, {}, TPair{"--serial FT2", "--serial FT2"}},
        {"one path that is no file twice",
         {},
         {"/dev/nosuch", "/dev/nosuch"},
         TPair{"--port /dev/nosuch", "--port /dev/nosuch"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TBenchPlan plan;
        plan.Serials = c.Serials;
        plan.Ports = c.Ports;
        // An empty optional equals only another empty one, so the first case fails if a pair is
        // reported.
        EXPECT_EQ(AdapterNamedTwice(plan, devices), c.Twice);
    }
}
