// The command-line programs end to end: nalvik-flash against its built-in simulator and, through
// the real serial backend, against nalvik-sim on a pseudo-terminal.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <regex>
#include <sstream>

#include "cli/CommandTable.h"
#include "front/WindowTexts.h"
#include "tests/cli/HeldPort.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Cyrillic.h"
#include "update/FirmwareImages.h"
#include "update/IntelHex.h"
#include "update/ModuleCommands.h"
#include "update/ProtectedRanges.h"
#include "update/UpdateTexts.h"

using namespace nalvik;
using namespace nalvik::test;
using namespace std::chrono_literals;

namespace {

// The longest a whole run may take; waits for a single message use 10 or 30 s.
constexpr auto RunLimit = 120s;

// A newline at the end adds no empty line, so "a\nb\n" gives two lines; the tests that check an
// exact number of lines rely on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Whether text is well-formed UTF-8, as the system's converter judges it.
bool IsUtf8(std::string text) {
    const iconv_t converter = iconv_open("UTF-8", "UTF-8");
    // The same size is enough: well-formed UTF-8 comes out of the converter byte for byte as it
    // went in.
    std::string converted(text.size(), '\0');
    char* in = text.data();
    char* out = converted.data();
    std::size_t inLeft = text.size(), outLeft = converted.size();
    // A wrong byte or a letter cut off at the end makes iconv return -1; an empty text passes.
    const bool ok = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    return ok;
}

// stderr of a run with --progress json: every line one object in UTF-8, the last the end with
// the exit status.
void ExpectJsonEvents(const std::string& err, int exitStatus) {
    const auto events = Lines(err);
    // ASSERT leaves only this function, so the caller's checks still run; it keeps events.back()
    // below from being called on an empty list.
    ASSERT_FALSE(events.empty());
    for (const std::string& event : events) {
        // Looks at both ends of the object only; the text between them is not parsed.
        EXPECT_TRUE(event.starts_with("{\"event\":\"") && event.ends_with("}")) << event;
        EXPECT_TRUE(IsUtf8(event)) << event;
    }
    EXPECT_EQ(events.back(), R"({"event":"end","exit":)" + std::to_string(exitStatus) + "}");
}

}  // namespace

// Simulator, program and flash file depend on each other in that order: the port name comes from
// the simulator's first line, the run writes through that port, and the flash is compared once the
// simulator has ended.
TEST(NalvikFlash, ProgramsNalvikSimThroughASerialDevice) {
    const auto flashFile = std::filesystem::path(testing::TempDir()) / "nalvik-sim-flash.bin";
    // A file left by an earlier run of the tests could pass for this run's result.
    std::filesystem::remove(flashFile);
    TChildProcess sim(NALVIK_SIM, {"--board", "14", "--version", "05.23", "--marker", "FF",
                                   "--flash-out", flashFile.string()});
    // Waits for the newline, not just for some text, so that the port name read below is whole.
    ASSERT_TRUE(sim.WaitForOutput("\n", 10s)) << sim.Err;
    const std::string port = Lines(sim.Out).at(0);

    // On a serial port test images need the explicit option; the input answers the warning with
    // OK.
    TChildProcess run(NALVIK_FLASH, {"program", "--port", port, "--allow-test-images"}, "OK\n");
    EXPECT_EQ(run.Wait(RunLimit), 0) << run.Err;
    const auto lines = Lines(run.Out);
    // Checked before the lines are indexed. The first and the last are matched by their
    // beginnings, as more may follow there.
    ASSERT_EQ(lines.size(), 4u) << run.Out;
    EXPECT_TRUE(lines[0].starts_with(texts::ProgrammingStarted()));
    EXPECT_EQ(lines[1], texts::Verifying());
    EXPECT_EQ(lines[2], texts::WriteFinished());
    EXPECT_TRUE(lines[3].starts_with(texts::ProgrammingDone()));
    EXPECT_NE(run.Err.find(front::texts::OutputsKept()), std::string::npos);
    EXPECT_NE(run.Err.find("progress 100.0%"), std::string::npos);

    // The flash file is read only after the simulator has ended, when it no longer writes to it.
    sim.Signal(SIGTERM);
    ASSERT_EQ(sim.Wait(10s), 0) << sim.Err;
    std::ifstream in(flashFile, std::ios::binary);
    std::vector<std::uint8_t> flash((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(flash.size(), 0x10000u);
    std::size_t differences = 0;
    // Counts the differences instead of reporting each, so a failure gives one number and not a
    // message for every byte. Protected addresses are left out of the comparison.
    for (std::uint32_t a = module::FirstAddress; a < module::EndAddress; ++a)
        if (!IsProtectedAddress(0x14, a)) differences += flash[a] != ImageByte(0x14, a);
    EXPECT_EQ(differences, 0u);
    // These two bytes are checked by value: 00 as the sign of the commit, and the board number 14
    // that the simulator was started with.
    EXPECT_EQ(flash[0xFFC0], 0x00) << "committed";
    EXPECT_EQ(flash[0xFFC1], 0x14);
}

// The rows show what the statuses stand for: 0 for a run that went well, 1 for one that was not
// confirmed, was refused or found a difference, 2 for arguments, serial numbers or files that
// cannot be used, 3 for a port that cannot be opened. Each row starts a process of its own.
TEST(NalvikFlash, ExitStatusAndOutputTellTheOutcome) {
    // One case a row, where the formatter would give each field a line of its own.
    // clang-format off
    const struct {
        const char* Name;
        std::vector<std::string> Arguments;
        std::string Input;
        int Status;
        std::string Out;  // a text stdout holds ("" : stdout stays empty)
        std::string Err;  // a text stderr holds ("" : not looked at)
    } cases[] = {
        {"query", {"query", "--simulate"},
         "", 0, "PCB: V17; Current version: 05.30  of 23.09.2020;", ""},
        {"query of a begun update", {"query", "--simulate", "--marker", "FF"}, "", 0,
         "The firmware update has already begun;", ""},
        {"program confirmed", {"program", "--simulate"}, " Ok\n", 0, texts::ProgrammingDone(), ""},
        {"program not confirmed", {"program", "--simulate"}, "no\n", 1, "", ""},
        {"unsupported firmware", {"program", "--simulate", "--yes", "--version", "04.30"},
         "", 1, std::string(front::texts::RunRefused()) + front::texts::ModuleUnchanged(), ""},
        {"no adapter", {"query", "--port", "/nonexistent/ttyUSB9"}, "", 3, "",
         "serial port \"/nonexistent/ttyUSB9\" not found. Check the port's path"},
        {"empty port", {"query", "--port", ""}, "", 2, "", "needs the path of a serial device"},
        {"simulator option without --simulate", {"program", "--board", "14"}, "", 2, "", ""},
        {"port and simulate together", {"query", "--simulate", "--port", "/dev/null"},
         "", 2, "", ""},
        {"bad version", {"query", "--simulate", "--version", "5"}, "", 2, "", ""},
        {"drop rate not a number", {"query", "--simulate", "--drop-rate", "nan"}, "", 2, "",
         "expected a chance from 0 to 0.5, got 'nan'"},
        {"drop rate too high", {"query", "--simulate", "--drop-rate", "0.6"}, "", 2, "", ""},
        {"unknown command", {"bogus"}, "", 2, "",
         "unknown command 'bogus'; the commands are query, program, verify, read, monitor, list"},
        {"list of the simulator", {"list", "--simulate"},
         "", 0, "sim\tTavrin USB adapter\tSIM00001\tsim", ""},
        {"serial number of the simulated adapter", {"query", "--simulate", "--serial", "SIM00001"},
         "", 0, "PCB: V17", ""},
        {"serial number no adapter has", {"query", "--simulate", "--serial", "FT0000"}, "", 2, "",
         "no adapter has the serial number \"FT0000\""},
        {"empty serial number", {"query", "--serial", ""},
         "", 2, "", "needs the adapter's serial number"},
        {"one port twice", {"query", "--port", "/dev/null", "--port", "/dev/null"}, "", 2, "",
         "--port /dev/null and --port /dev/null name the same adapter"},
        {"several serial numbers of the simulator",
         {"program", "--simulate", "--serial", "SIM00001", "--serial", "SIM00002"}, "", 2, "",
         "--simulate has one simulated adapter"},
        {"all and port together", {"verify", "--all", "--port", "/dev/null"}, "", 2, "", ""},
        {"all of the simulator", {"program", "--all", "--simulate"}, "", 2, "", ""},
        {"log file in a missing folder",
         {"query", "--simulate", "--log", "/nonexistent/dir/bench.log"},
         "", 2, "", "cannot open the log file /nonexistent/dir/bench.log"},
        {"log file that is the output file",
         {"read", "--simulate", "-o", "same.hex", "--force", "--log", "./same.hex"},
         "", 2, "", "the log file ./same.hex is also the output file"},
        {"unknown progress style", {"query", "--simulate", "--progress", "xml"}, "", 2, "", ""},
        {"verify of a programmed module", {"verify", "--simulate", "--programmed"}, "", 0,
         "the module matches the image for V17", ""},
        {"verify of a changed block",
         {"verify", "--simulate", "--programmed", "--change-block", "2F40"},
         "", 1, "2F40-2F47 differs", ""},
        {"change of no block", {"verify", "--simulate", "--change-block", "2F41"}, "", 2, "",
         "expected a block address in hex"},
        {"read range reversed",
         {"read", "--simulate", "-o", "x.hex", "--from", "2000", "--to", "1FFF"},
         "", 2, "", "--from must not lie above --to"},
        {"read beyond the flash", {"read", "--simulate", "-o", "x.hex", "--to", "10000"}, "", 2, "",
         "expected an address from 0000 to FFFF in hex, got '10000'"},
        {"read into a missing folder", {"read", "--simulate", "-o", "/nonexistent/dir/x.hex"},
         "", 2, "", "the folder /nonexistent/dir does not exist"},
        {"help", {"--help"}, "", 0, "Exit status", ""},
        {"help with this system's examples", {"query", "--help"}, "", 0,
         "(e.g. /dev/ttyUSB0)", ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TChildProcess run(NALVIK_FLASH, c.Arguments, c.Input);
        EXPECT_EQ(run.Wait(RunLimit), c.Status) << run.Err;
        if (c.Out.empty())
            EXPECT_EQ(run.Out, "");
        else
            EXPECT_NE(run.Out.find(c.Out), std::string::npos) << run.Out;
        // An empty text is found at 0 in any string, so rows without an Err text pass here.
        EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
    }
}

// The question is answered with cancel, so each run ends at the warning with status 1. The text of
// the other case must be missing, as a warning that said both would tell nothing.
TEST(NalvikFlash, TheWarningSaysWhetherTheConfigurationIsKept) {
    const struct {
        std::vector<std::string> Arguments;
        const char* Said;
        const char* NotSaid;
    } cases[] = {
        {{"program", "--simulate"}, front::texts::OutputsKept(), front::texts::OutputsNotKept()},
        {{"program", "--simulate", "--factory-outputs"},
         front::texts::OutputsNotKept(),
         front::texts::OutputsKept()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Said);
        TChildProcess run(NALVIK_FLASH, c.Arguments, "cancel\n");
        EXPECT_EQ(run.Wait(RunLimit), 1) << run.Err;
        EXPECT_NE(run.Err.find(c.Said), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find(c.NotSaid), std::string::npos) << run.Err;
    }
}

// One simulated module is verified, read, and then compared with the flash it leaves behind. The
// changed block makes its contents differ from the image, so a file that merely held the image
// would not match.
TEST(NalvikFlash, VerifyAndReadNalvikSimThroughASerialDevice) {
    const auto dir = std::filesystem::path(testing::TempDir());
    const auto flashFile = dir / "nalvik-sim-read.bin";
    const auto hexFile = dir / "nalvik-read.hex";
    std::filesystem::remove(flashFile);
    std::filesystem::remove(hexFile);
    TChildProcess sim(
        NALVIK_SIM, {"--programmed", "--change-block", "1A08", "--flash-out", flashFile.string()});
    ASSERT_TRUE(sim.WaitForOutput("\n", 10s)) << sim.Err;
    const std::string port = Lines(sim.Out).at(0);

    TChildProcess verify(NALVIK_FLASH, {"verify", "--port", port});
    EXPECT_EQ(verify.Wait(RunLimit), 1) << verify.Err;
    // The block is given by its first address, 1A08, and is 8 bytes long, so the range ends at
    // 1A0F; verify ends with 1 because it found a difference.
    EXPECT_EQ(verify.Out, "1A08-1A0F differs\nranges that differ from the image for V17: 1\n");

    TChildProcess read(NALVIK_FLASH, {"read", "--port", port, "--output", hexFile.string()});
    EXPECT_EQ(read.Wait(RunLimit), 0) << read.Err;
    // The same command now meets the file just written and must refuse with 2, as --force is not
    // given.
    TChildProcess again(NALVIK_FLASH, {"read", "--port", port, "--output", hexFile.string()});
    EXPECT_EQ(again.Wait(RunLimit), 2) << "an existing file is kept";
    EXPECT_NE(again.Err.find("give --force to overwrite it"), std::string::npos) << again.Err;

    sim.Signal(SIGTERM);
    ASSERT_EQ(sim.Wait(10s), 0) << sim.Err;
    std::ifstream flashIn(flashFile, std::ios::binary);
    const std::vector<std::uint8_t> flash((std::istreambuf_iterator<char>(flashIn)), {});
    ASSERT_EQ(flash.size(), 0x10000u);
    std::ifstream hexIn(hexFile);
    const std::string hexText((std::istreambuf_iterator<char>(hexIn)), {});
    const THexReadResult hex = ReadIntelHex(hexText);
    ASSERT_TRUE(hex.Ok()) << hex.Error;
    // Without --from and --to the file holds 1100 to FFC7, the last byte included: 65480 - 4352 =
    // 61128 bytes. The count catches a gap that the comparison below might miss.
    EXPECT_EQ(hex.Defined.count(), 0xFFC8u - 0x1100u);
    for (std::uint32_t a = 0x1100; a <= 0xFFC7; ++a)
        ASSERT_EQ(hex.Image[a], flash[a]) << std::hex << a;
    // The name with .part must not be left beside the finished file.
    EXPECT_FALSE(std::filesystem::exists(hexFile.string() + ".part"));
}

TEST(NalvikFlash, LogFileKeepsARecordOfEveryRun) {
    const auto logFile = std::filesystem::path(testing::TempDir()) / "nalvik-bench.log";
    // The log grows from run to run, which the count of 10 lines below depends on, so it has to
    // start out missing.
    std::filesystem::remove(logFile);
    for (int run = 0; run < 2; ++run) {
        TChildProcess query(NALVIK_FLASH, {"query", "--simulate", "--log", logFile.string()});
        ASSERT_EQ(query.Wait(RunLimit), 0) << query.Err;
    }
    std::ifstream in(logFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 10u) << "four log lines and the exit, twice";
    // Date, space and time take 19 characters and " query: " takes 8, so the message begins at 27.
    for (const std::string& line : lines) {
        // "2026-12-16 08:50:01 query: ..."
        EXPECT_EQ(line.substr(19, 8), " query: ") << line;
        EXPECT_EQ(line[4], '-') << line;
    }
    EXPECT_EQ(lines[1].substr(27), "PCB: V17; Current version: 05.30  of 23.09.2020;");
    EXPECT_EQ(lines[4].substr(27), "exit 0");
    EXPECT_EQ(lines[9].substr(27), "exit 0");
}

TEST(NalvikFlash, ItsOwnMessagesSpeakTheUsersLanguage) {
    // Through env, which sets the locale of the run alone.
    const struct {
        const char* Locale;
        std::vector<std::string> Arguments;
        std::string Input;
        std::string Out;  // a text stdout holds ("" : not looked at)
        // All of a row's texts must appear on stderr. The Russian percentage has a decimal comma,
        // 100,0%, while the limits in an option's error keep the point, 0.5.
        std::vector<std::string> Err;
    } cases[] = {
        {"ru_RU.UTF-8",
         {"program", "--simulate", "--factory-outputs"},
         "нет\n",
         "",
         {"Конфигурация входов/выходов не сохранится!", "ответ: Отмена",
          "nalvik-flash: программирование не начато"}},
        {"ru_RU.UTF-8",
         {"verify", "--simulate", "--programmed", "--change-block", "2F40"},
         "",
         "2F40-2F47 отличается\nучастков, отличных от прошивки для V17: 1\n",
         {"выполнено 100,0%"}},
        {"ru_RU.UTF-8",
         {"read", "--simulate", "-o", "/nonexistent/dir/x.hex"},
         "",
         "",
         {"папки /nonexistent/dir нет"}},
        {"ru_RU.UTF-8", {"--help"}, "", "Использование: nalvik-flash", {}},
        {"ru_RU.UTF-8",
         {"program", "--help"},
         "",
         "Записать также заводскую конфигурацию входов и выходов",
         {}},
        {"ru_RU.UTF-8",
         {"query", "--simulate", "--allow-test-images"},
         "",
         "",
         {"этот ключ здесь не принимается: --allow-test-images", "Подробнее: запустите с --help."}},
        {"ru_RU.UTF-8",
         {"read", "--simulate", "-o", "x.hex", "--to", "1FFFF"},
         "",
         "",
         {"--to: ожидался шестнадцатеричный адрес от 0000 до FFFF, получено «1FFFF»"}},
        {"ru_RU.UTF-8",
         {"query", "--port", "/nonexistent/ttyUSB9"},
         "",
         "",
         {"nalvik-flash: последовательный порт «/nonexistent/ttyUSB9» не найден. Проверьте путь"}},
        {"ru_RU.UTF-8",
         {"query", "--simulate", "--drop-rate", "0.6"},
         "",
         "",
         {"--drop-rate: ожидалась вероятность от 0 до 0.5, получено «0.6»"}},
        {"ru_RU.UTF-8",
         {"query", "--simulate", "--usb-model", "--usb-buffer", "0"},
         "",
         "",
         {"--usb-buffer: ожидалось целое число от 1 до 4096, получено «0»"}},
        {"ru_RU.UTF-8", {"query", "--port"}, "", "", {"--port: не указано значение ключа"}},
        {"ru_RU.UTF-8", {"query", "--help"}, "", "[Группа ключей: Имитация модуля]", {}},
        {"ru_RU.UTF-8", {"read", "--help"}, "", "--from ЦЕЛОЕ:АДРЕС", {}},
        {"C.UTF-8",
         {"program", "--simulate"},
         "no\n",
         "",
         {"answer: Cancel", "nalvik-flash: programming not started"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.front() + " in " + c.Locale);
        // gettext prefers LANGUAGE to the locale, so it is emptied; LC_ALL overrides the other
        // locale variables of whoever runs the tests.
        std::vector<std::string> arguments = {"LANGUAGE=", std::string("LC_ALL=") + c.Locale,
                                              NALVIK_FLASH};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        TChildProcess run("/usr/bin/env", arguments, c.Input);
        // Only the texts matter here, so the status is not looked at.
        run.Wait(RunLimit);
        if (!c.Out.empty()) {
            EXPECT_NE(run.Out.find(c.Out), std::string::npos) << run.Out;
        }
        for (const std::string& text : c.Err)
            EXPECT_NE(run.Err.find(text), std::string::npos) << text << "\n" << run.Err;
    }
}

TEST(NalvikFlash, AnEnglishLocaleReadsEnglishThroughout) {
    // Whole runs, one refused, one cancelled at the warning, a query and a verify that finds a
    // difference: not a Cyrillic letter in anything the program writes.
    const struct {
        std::vector<std::string> Arguments;
        std::string Input;
    } runs[] = {
        {{"program", "--simulate", "--yes", "--factory-outputs"}, ""},
        {{"program", "--simulate", "--yes", "--version", "04.30"}, ""},
        {{"program", "--simulate"}, "no\n"},
        {{"query", "--simulate"}, ""},
        {{"verify", "--simulate", "--programmed", "--change-block", "2F40"}, ""},
    };
    for (const auto& r : runs) {
        std::vector<std::string> arguments = {"LANGUAGE=", "LC_ALL=C.UTF-8", NALVIK_FLASH};
        arguments.insert(arguments.end(), r.Arguments.begin(), r.Arguments.end());
        SCOPED_TRACE(r.Arguments.front() + " " + r.Arguments.back());
        TChildProcess run("/usr/bin/env", arguments, r.Input);
        run.Wait(RunLimit);
        const std::string shown = run.Out + run.Err;
        // Guards the next check: a run that failed to start and wrote next to nothing has no
        // Cyrillic letter either.
        EXPECT_GT(Lines(shown).size(), 2u) << shown;
        EXPECT_FALSE(HasCyrillic(shown)) << shown;
    }
}

TEST(NalvikFlash, TheHelpOfEveryCommandIsWhollyRussianInARussianLocale) {
    // Every phrase of three English words or more in the English help is a description; none
    // may be left in the Russian help (a text missing from the catalogue, or one whose English
    // changed since it was translated, stays English).
    const std::regex phrase("[a-z']{2,}(?: [a-z']{2,}){2,}");
    std::vector<std::string> commands = {""};  // the program's own help, then every command's
    // Taken from the table, so a command added there is checked as well.
    for (const cli::TCommand& command : cli::Commands()) commands.push_back(command.Name);
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        std::vector<std::string> arguments = {"LANGUAGE=", "LC_ALL=C.UTF-8", NALVIK_FLASH};
        if (!command.empty()) arguments.push_back(command);
        arguments.push_back("--help");
        TChildProcess english("/usr/bin/env", arguments);
        ASSERT_EQ(english.Wait(RunLimit), 0);
        arguments[1] = "LC_ALL=ru_RU.UTF-8";
        TChildProcess russian("/usr/bin/env", arguments);
        ASSERT_EQ(russian.Wait(RunLimit), 0);
        std::size_t phrases = 0;
        // A phrase is three or more words of at least two small letters with single spaces
        // between: "the log file" is one, "a log file" is not, as "a" is too short and two words
        // remain. Capitals and line breaks end a phrase, so names in capitals do not count.
        for (std::sregex_iterator found(english.Out.begin(), english.Out.end(), phrase), end;
             found != end; ++found, ++phrases)
            EXPECT_EQ(russian.Out.find(found->str()), std::string::npos) << found->str();
        // No phrase at all would mean that the loop compared nothing.
        EXPECT_GT(phrases, 0u) << english.Out;

        // An option's description starts in the column, counted in characters, whatever the
        // letters of its value's type ("--log ТЕКСТ").
        for (const std::string& line : Lines(russian.Out)) {
            // An empty line gives npos, and the test of head > 4 below then skips it before
            // line[head] is read.
            const std::size_t head = line.find_first_not_of(' ');
            const std::size_t gap = line.find("  ", head);
            if (head > 4 || line[head] != '-' || gap == std::string::npos ||
                line.find_first_not_of(' ', gap) == std::string::npos)
                continue;
            const std::string before = line.substr(0, line.find_first_not_of(' ', gap));
            // Leaves out the continuation bytes of a letter (10xxxxxx): "ТЕКСТ" has 10 bytes but 5
            // characters. An option indented by 2 must have 34 characters before its description,
            // one indented by 4 must have 36.
            const auto characters = std::count_if(before.begin(), before.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            });
            EXPECT_EQ(characters, head == 2 ? 34 : 36) << line;
        }
    }
}

TEST(NalvikFlash, ALogFileThatFailsIsToldOnceAndNeverBlocks) {
    // /dev/full opens like any file, but each write to it fails for lack of space. The query
    // writes several log lines, yet the complaint may come only once.
    TChildProcess full(NALVIK_FLASH, {"query", "--simulate", "--log", "/dev/full"});
    EXPECT_EQ(full.Wait(RunLimit), 0) << "the query itself went well: " << full.Err;
    const std::string told = "cannot write the log file /dev/full";
    const std::size_t first = full.Err.find(told);
    EXPECT_NE(first, std::string::npos) << full.Err;
    EXPECT_EQ(full.Err.find(told, first + 1), std::string::npos) << "once: " << full.Err;

    // Opening a pipe for writing normally waits until some program reads it; here none does, so
    // the run must give up with 2 and not hang. mkfifo fails on a name that exists, hence the
    // removal.
    const auto fifo = std::filesystem::path(testing::TempDir()) / "nalvik-unread.log";
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TChildProcess unread(NALVIK_FLASH, {"query", "--simulate", "--log", fifo.string()});
    EXPECT_EQ(unread.Wait(RunLimit), 2) << unread.Err;
    EXPECT_NE(unread.Err.find("a pipe that no program reads"), std::string::npos) << unread.Err;
}

TEST(NalvikFlash, JsonProgressIsOneObjectPerLine) {
    TChildProcess run(NALVIK_FLASH, {"program", "--simulate", "--progress", "json"}, "ok\n");
    ASSERT_EQ(run.Wait(RunLimit), 0) << run.Err;
    ExpectJsonEvents(run.Err, 0);
    const auto events = Lines(run.Err);
    ASSERT_GT(events.size(), 20u);
    // Whole lines are compared, so the order of the keys and the number format count as well.
    const auto has = [&](const std::string& event) {
        return std::find(events.begin(), events.end(), event) != events.end();
    };
    // The text is put in as it stands, so it must hold nothing that JSON escapes.
    EXPECT_TRUE(
        has(R"({"event":"question","text":")" + std::string(front::texts::OutputsKept()) + "\"}"));
    // 4352 is 0x1100, where the write pass starts; 65408 is 0xFF80, where the verify pass ends.
    EXPECT_TRUE(has(R"({"event":"progress","pass":"write","address":4352,"percent":0.0})"));
    EXPECT_TRUE(has(R"({"event":"progress","pass":"verify","address":65408,"percent":100.0})"));
    EXPECT_TRUE(has(R"({"event":"log","text":"Verifying"})"));
    EXPECT_EQ(Lines(run.Out).size(), 4u) << "stdout as without --progress: " << run.Out;
}

TEST(NalvikFlash, JsonEventsEndEveryWay) {
    // Endings before any run: the arguments' own errors, help, a path that is not UTF-8.
    const struct {
        const char* Name;
        std::vector<std::string> Arguments;
        int Status;
        std::string Err;
    } cases[] = {
        {"option error", {"query", "--progress", "json", "--port", ""}, 2, "needs the path"},
        {"unknown command", {"bogus", "--progress=json"}, 2, "unknown command 'bogus'"},
        {"missing option", {"read", "--simulate", "--progress", "json"}, 2, "--output"},
        {"help", {"query", "--help", "--progress", "json"}, 0, ""},
        {"path not in UTF-8",
         {"read", "--simulate", "--progress", "json", "-o", "/no\xFF/x.hex"},
         2,
         "the folder /no\\ufffd does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TChildProcess run(NALVIK_FLASH, c.Arguments);
        EXPECT_EQ(run.Wait(RunLimit), c.Status);
        // Each ending, help with status 0 included, must still close with the end event and its
        // status.
        ExpectJsonEvents(run.Err, c.Status);
        EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
    }

    // Endings during a run (the line model makes it last minutes): a hang-up stops it at the next
    // safe point; an interrupt followed by a second request quits at once.
    // A stop says how the run ended and that the module waits for a new run, as the window does.
    const std::string stopped =
        std::string(front::texts::RunStopped()) + front::texts::ModuleAwaitsRun() + "\n";
    // 130 is 128 plus the number of SIGINT, 2. The second request leaves OutEnd empty, which
    // matches whatever stdout holds, as a run that quits at once owes no closing text.
    const struct {
        const char* Name;
        std::vector<int> Signals;
        int Status;
        std::string OutEnd;
    } signals[] = {
        {"hang-up", {SIGHUP}, 1, stopped},
        {"interrupt", {SIGINT}, 1, stopped},
        {"second request", {SIGINT, SIGTERM}, 130, ""},
    };
    // A zone five hours ahead of UTC (a POSIX rule, no time zone files needed): the quit line's
    // local time is computed by hand.
    const std::string zone = std::getenv("TZ") ? std::getenv("TZ") : "";
    // The sign is reversed in a POSIX rule, so XYZ-5 lies ahead of UTC. The programs started below
    // inherit the variable, and tzset makes this process use it too.
    setenv("TZ", "XYZ-5", 1);
    tzset();
    for (const auto& c : signals) {
        SCOPED_TRACE(c.Name);
        const auto logFile = std::filesystem::path(testing::TempDir()) / "nalvik-ending.log";
        // The log is added to, so the lines of the row before would otherwise stay in it.
        std::filesystem::remove(logFile);
        TChildProcess run(NALVIK_FLASH, {"program", "--simulate", "--yes", "--line-model",
                                         "--progress", "json", "--log", logFile.string()});
        // The signals have to meet a run under way; sent earlier they would try another ending.
        ASSERT_TRUE(run.WaitForOutput(texts::ProgrammingStarted(), 30s)) << run.Err;
        // The second request uses a different signal, as two pending ones of the same number may
        // arrive as one.
        for (const int signal : c.Signals) run.Signal(signal);
        EXPECT_EQ(run.Wait(RunLimit), c.Status) << run.Err;
        ExpectJsonEvents(run.Err, c.Status);
        EXPECT_TRUE(run.Out.ends_with(c.OutEnd)) << run.Out;
        // The log file's last line, with the local date and time as every other line has them.
        std::ifstream in(logFile);
        std::string last;
        for (std::string line; std::getline(in, line);) last = line;
        // min keeps substr from throwing when the last line is empty or short; the comparison then
        // fails with a message instead.
        EXPECT_EQ(last.substr(std::min<std::size_t>(19, last.size())),
                  " program: exit " + std::to_string(c.Status));
        std::tm stamp{};
        std::istringstream(last) >> std::get_time(&stamp, "%Y-%m-%d %H:%M:%S");
        // -1 leaves it to mktime to find out whether summer time holds. It reads the stamp as
        // local time, so a stamp written in UTC would be 5 h, 18000 s, off and far beyond the 120
        // s allowed.
        stamp.tm_isdst = -1;
        EXPECT_LT(std::abs(std::difftime(std::mktime(&stamp), std::time(nullptr))), 120) << last;
    }
    // Later tests get the zone back as it was; an empty TZ is treated like a missing one.
    zone.empty() ? unsetenv("TZ") : setenv("TZ", zone.c_str(), 1);
    tzset();
}

TEST(NalvikFlash, AReaderThatGoesAwayNeverStopsARun) {
    const struct {
        const char* Name;
        TStreams Streams;
    } cases[] = {
        {"stdout unread", {.Out = TStream::Unread}},
        {"stderr unread", {.Err = TStream::Unread}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TChildProcess run(NALVIK_FLASH, {"program", "--simulate", "--yes"}, "", c.Streams);
        EXPECT_EQ(run.Wait(RunLimit), 0) << "the whole run, closing messages included";
        // The unread stream has nothing to look at, so the proof comes from the other one: the
        // closing message on stdout or the last progress line on stderr.
        if (c.Streams.Out == TStream::Pipe)
            EXPECT_NE(run.Out.find(texts::ProgrammingDone()), std::string::npos) << run.Out;
        else
            EXPECT_NE(run.Err.find("progress 100.0%"), std::string::npos) << run.Err;
    }
}

// An open takes the lowest free descriptor. With a standard one closed at the start, the serial
// port could get its number, and text meant for the console would go down the adapter's line; so
// /dev/null must hold that number instead.
TEST(NalvikFlash, ClosedStandardDescriptorsNeverBecomeTheAdaptersLine) {
    TChildProcess sim(NALVIK_SIM, {});
    ASSERT_TRUE(sim.WaitForOutput("\n", 10s)) << sim.Err;
    const std::string port = Lines(sim.Out).at(0);

    for (const auto& c : ClosedStreams) {
        SCOPED_TRACE(c.Fd);
        TChildProcess monitor(NALVIK_FLASH, {"monitor", "--port", port}, "", c.Streams);
        // Whichever stream is left tells that the adapter is open.
        const bool running = c.Fd == 1 ? monitor.WaitForErrorOutput("monitoring the bus", 10s)
                                       : monitor.WaitForOutput("adapter found", 10s);
        ASSERT_TRUE(running) << monitor.Out << monitor.Err;
        // Looked up while the monitor still runs, as an ended process has no descriptors.
        EXPECT_EQ(monitor.DescriptorTarget(c.Fd), std::filesystem::path("/dev/null"));
        monitor.Signal(SIGINT);
        EXPECT_EQ(monitor.Wait(10s), 0);
    }
}

TEST(NalvikFlash, APulledCableIsToldBesideTheFailure) {
    // The line model makes the run last minutes; ending nalvik-sim closes the serial device under
    // the run, as pulling the adapter's cable does.
    TChildProcess sim(NALVIK_SIM, {"--line-model"});
    ASSERT_TRUE(sim.WaitForOutput("\n", 10s)) << sim.Err;
    const std::string port = Lines(sim.Out).at(0);
    // Has to be opened while the simulator still runs; checked, since a failed open would hold
    // nothing.
    const THeldPort held(port);
    ASSERT_TRUE(held.Held()) << port;
    TChildProcess run(NALVIK_FLASH, {"program", "--port", port, "--yes", "--allow-test-images"});
    ASSERT_TRUE(run.WaitForOutput(texts::ProgrammingStarted(), 30s)) << run.Err;
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait(10s), 0);

    // 1, not the 3 of a port that could not be opened: the loss came during the run.
    EXPECT_EQ(run.Wait(RunLimit), 1);
    const auto lines = Lines(run.Out);
    // The start, the failure, and the reason with what the module now waits for; the hint about
    // the cable goes to stderr and must not add a fourth.
    ASSERT_EQ(lines.size(), 3u) << run.Out;
    EXPECT_TRUE(lines[1].starts_with(texts::ProgrammingFailed()));
    EXPECT_EQ(lines[2],
              std::string(front::texts::RunUnanswered()) + front::texts::ModuleAwaitsRun());
    EXPECT_NE(run.Err.find("the adapter stopped answering or was lost (I/O error on its device); "
                           "check its USB cable"),
              std::string::npos)
        << run.Err;
}

TEST(NalvikFlash, StandInImagesProgramOnlyTheSimulatorUnlessAllowed) {
    if (!UsesStandInImages()) GTEST_SKIP() << "built with real images";
    // The port does not exist, so the status tells how far the run came: 2 means it was refused
    // for its images before the port was opened, 3 below that it got as far as the port.
    TChildProcess run(NALVIK_FLASH, {"program", "--yes", "--port", "/nonexistent/ttyUSB9"});
    EXPECT_EQ(run.Wait(RunLimit), 2);
    EXPECT_NE(run.Err.find("--allow-test-images"), std::string::npos) << run.Err;
    TChildProcess allowed(NALVIK_FLASH, {"program", "--yes", "--allow-test-images", "--port",
                                         "/nonexistent/ttyUSB9"});
    EXPECT_EQ(allowed.Wait(RunLimit), 3) << "allowed: it goes on to open the adapter";
}

TEST(NalvikFlash, InterruptStopsARunBeforeTheCommit) {
    // The line model makes the run last minutes: time enough to interrupt it in the write pass.
    TChildProcess run(NALVIK_FLASH, {"program", "--simulate", "--yes", "--line-model"});
    ASSERT_TRUE(run.WaitForOutput(texts::ProgrammingStarted(), 30s)) << run.Err;
    run.Signal(SIGINT);
    // 1, although the stop was asked for, since the module is left waiting for a new run.
    EXPECT_EQ(run.Wait(RunLimit), 1) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    // A finished run writes four lines; with no verify line between these two, the stop came in
    // the write pass.
    ASSERT_EQ(lines.size(), 2u) << "the start, and how it ended: " << run.Out;
    EXPECT_EQ(lines[1], std::string(front::texts::RunStopped()) + front::texts::ModuleAwaitsRun());
    EXPECT_NE(run.Err.find("stopping at the next safe point"), std::string::npos);
}

TEST(NalvikFlash, MonitorShowsTheBusUntilInterruptedInTheUsersLanguage) {
    const struct {
        const char* Locale;
        std::string Broadcast, Request, Found;
    } cases[] = {
        {"C.UTF-8", "Main module (2) -> all (0) cmd 7 data", "GSM (3) -> PC (1) cmd 1 wants-reply",
         "status 10: adapter found"},
        {"ru_RU.UTF-8", "Главный модуль (2) -> все (0) команда 7 данные",
         "GSM (3) -> PC (1) команда 1 ждёт-ответа", "состояние 10: адаптер обнаружен"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Locale);
        TChildProcess monitor("/usr/bin/env",
                              {"LANGUAGE=", std::string("LC_ALL=") + c.Locale, NALVIK_FLASH,
                               "monitor", "--simulate", "--traffic-ms", "20"});
        ASSERT_TRUE(monitor.WaitForOutput(c.Broadcast, 10s)) << monitor.Out << monitor.Err;
        ASSERT_TRUE(monitor.WaitForOutput(c.Request, 10s)) << monitor.Out;
        monitor.Signal(SIGINT);
        // For the monitor an interrupt is the normal end, so 0 and not the 1 of a stopped program
        // run.
        EXPECT_EQ(monitor.Wait(10s), 0);
        // Out keeps the output read so far, so this line may have come before the two awaited
        // above.
        EXPECT_NE(monitor.Out.find(c.Found), std::string::npos) << monitor.Out;
    }
}

TEST(NalvikFlash, APortWhereNoAdapterAcknowledgesIsNamedAsPerhapsTheWrongOne) {
    // A serial device that takes every byte and answers nothing, as a port of another device
    // does: the master side of a pseudo-terminal that nobody reads.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    // Until this and unlockpt have succeeded, the other side of the pseudo-terminal cannot be
    // opened.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // Copied into a string, as ptsname returns a buffer that its next call may reuse.
    const std::string port = ptsname(master);
    TChildProcess run("/usr/bin/env",
                      {"LANGUAGE=", "LC_ALL=ru_RU.UTF-8", NALVIK_FLASH, "query", "--port", port});
    const int status = run.Wait(RunLimit);
    // Closed only after the run: closing it earlier would hang up the line, and the run would meet
    // a lost adapter, not a silent one.
    close(master);
    EXPECT_GT(status, 0);
    EXPECT_NE(
        run.Err.find("Адаптер (" + port + ") не подтверждает приём: возможно, выбран не тот порт"),
        std::string::npos)
        << run.Err;
    // With a port that may be the wrong one, the advice to connect the system would mislead, so it
    // must not appear as well.
    EXPECT_EQ(run.Err.find("Подключите систему к компьютеру"), std::string::npos) << run.Err;
}
