// nalvik-flash: the command-line programmer. The same update procedures as the window program,
// for scripts, service benches and terminals.
#include <CLI/CLI.hpp>

#include <unistd.h>
#include <clocale>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "cli/Bench.h"
#include "cli/CommandLineTexts.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/Interrupt.h"
#include "cli/JobRecording.h"
#include "cli/JobsCommand.h"
#include "cli/OutputFile.h"
#include "cli/SystemTexts.h"
#include "front/WindowTexts.h"
#include "platform/Processor.h"
#include "platform/StandardStreams.h"
#include "texts/Translation.h"
#include "update/FirmwareImages.h"

using namespace nalvik;
using namespace nalvik::cli;

namespace {

// {1}: how this system looks for the adapter; {2}: a serial device of this system.
constexpr const char* Description =
    R"(nalvik-flash: puts new firmware into the main module of the Nalvik vehicle security
system through the system's USB bus adapter.

Commands:
  query     read the module's update state and firmware version, and say whether this program
            can update it
  program   write the firmware image that fits the module's board, read every block back, and
            only then commit it; asks for confirmation first unless --yes
  verify    compare the module's firmware with the image for its board, writing nothing;
            prints "1A08-1A0F differs" for each differing range of blocks and a last line
  read      read the module's memory (default 1100 to FFC7) into an Intel HEX file, e.g. to
            keep its configuration of inputs and outputs before factory outputs overwrite it
  monitor   print every record of the adapter's event log (status reports and bus messages)
            until Ctrl-C: shows which units talk on the bus
  jobs      list the jobs recorded on this station (query, program, verify and read each
            record one), with filters; --format csv for a spreadsheet, --counts per outcome
  list      print every device that the search for the adapter looks at, one per line:
            backend, description, serial number, path (tab-separated, "-" where unknown)

The adapter is found by its USB description "Tavrin USB adapter"
({1}),
unless --serial names its USB serial number, --port names a serial device (e.g. {2}) or
--simulate uses the simulated module built into this program. With several
adapters plugged in and neither --serial nor --port, a command refuses to guess and lists them.

Every command takes --log FILE (each log line is appended to FILE with the date, the time and
the command, and a last line with the exit status) and --progress json (stderr carries one JSON
object per line instead of the bar and the texts: {"event":"progress","pass":"write",
"address":4352,"percent":0.4}, {"event":"question","text":...}, {"event":"log","text":...},
{"event":"message","text":...}, and last {"event":"end","exit":0}; questions are still
answered on stdin).

Output: stdout carries only the log, one line per log line, exactly as the window program shows
it (UTF-8, time stamps included). stderr carries progress (a bar on a terminal, otherwise a
line at least every 10%), questions, messages and errors. A question is answered on the
terminal; when stdin is not a terminal, one line is read from it: "ok", "ок" or "да" in any case
means OK, anything else or the end of input means Cancel.

query, program and verify run on several adapters at once with --all (every adapter in reach)
or with more than one --serial or --port (the two may be mixed): each module in a run of its
own, a table on the terminal, a record per module in --log; exit status 0 only when every
module completed. Two options that name the same adapter are refused.

Ctrl-C during a run asks it to stop at its next safe point (the module keeps its update marker
and can be programmed again); a second Ctrl-C quits at once.

Exit status: 0 the operation completed (query: the version line was written; program:
"Программирование закончено" was written; verify: every block matched); 1 it ended otherwise
(verify: a block differs, or the module stopped answering); 2 usage error, or stand-in
images refused for a real adapter; 3 no adapter could be opened.)";

// The first argument that is not an option names the command; else the message that says it
// names none of them.
std::string UnknownCommand(const CLI::App& app, int argc, char** argv) {
    // Starts at 1 because argv[0] is the program itself. The loop decides on the first argument
    // without a leading dash and looks no further.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with('-')) continue;
        // With an empty filter get_subcommands returns the commands that were added; without an
        // argument it would return the parsed ones, and nothing has been parsed yet.
        for (const CLI::App* command : app.get_subcommands({}))
            if (command->check_name(std::string(argument))) return {};
        // Joined for the message as "query, program, verify": the separator is left out only while
        // names is still empty.
        std::string names;
        for (const CLI::App* command : app.get_subcommands({}))
            names += (names.empty() ? "" : ", ") + command->get_name();
        return "nalvik-flash: " +
               Tr("unknown command '{1}'; the commands are {2} (nalvik-flash --help tells more)",
                  {argument, names});
    }
    // No argument without a dash, as in a bare --help: no complaint here, so the parser deals with
    // it.
    return {};
}

// Whether --progress json is asked for, seen before the arguments are parsed, so that even their
// errors come as JSON events.
bool AsksForJson(int argc, char** argv) {
    // Both spellings that the parser takes are looked for: the value joined by "=" and the value
    // as the next argument.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--progress=json") return true;
        // The bound is tested first: when --progress is the last argument, argv[i + 1] is the null
        // pointer that ends argv, and a string_view must not be made from it.
        if (argument == "--progress" && i + 1 < argc && std::string_view(argv[i + 1]) == "json")
            return true;
    }
    return false;
}

// A usage error, said and ended as every other ending is.
int EndWithUsageError(TConsoleView& view, const std::string& text) {
    // The text may hold several lines. Each becomes a note of its own, so that with JSON events no
    // note carries a line break, and blank lines are dropped.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) view.Note(line);
    // The view is told the same status that the process returns, so that a reader of the events
    // and a caller of the program see one result.
    view.End(ExitUsage);
    return ExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    nalvik::SecureStandardStreams();  // before anything opens a file
    nalvik::KeepToOneProcessor();     // before any thread exists, so that all of them inherit it
    // Comes before the first Translate below; a text translated earlier would stay English.
    ChooseTranslation();
    // Kept for two later choices: whether the view may redraw a bar, and whether a bench may draw
    // its table.
    const TRedraw redraw = PrepareConsole();
    if (argc == 1 && AloneOnItsConsole()) {  // started by a double-click: the window would vanish
        WriteText(stderr,
                  std::string(Translate("nalvik-flash is a command-line program. Open a command "
                                        "prompt in this folder (type cmd into the address bar of "
                                        "Explorer and press Enter) and type, for example, "
                                        "nalvik-flash query; nalvik-flash --help lists every "
                                        "command.")) +
                      "\n\n" + Translate("Press any key to close this window.") + "\n");
        // Holds the window open until the text has been read; it closes with this process, the
        // only one on that console.
        WaitForAKey();
        return ExitUsage;
    }

    // The description is translated with its {1} and {2} still in place, since the whole English
    // text is the catalogue's key, and filled afterwards. The way of searching is translated on
    // its own; the device example is a name and goes in as it is.
    CLI::App app(Fill(Translate(Description), {Translate(AdapterSearchText), SerialDeviceExample}),
                 "nalvik-flash");
    // Exactly one command must be given. The front() of the parsed subcommands after the parse
    // relies on this.
    app.require_subcommand(1);
    app.get_formatter()->column_width(34);

    // Filled by app.parse through the options that AddCommands ties to it, so it has to live as
    // long as app is used.
    TCommandArgs args;
    AddCommands(app, args);
    // Has to follow AddCommands, which brings in the commands whose help is translated.
    TranslateHelp(app);

    // A bar and prompts only for a person at the keyboard.
    TConsoleView view(stdin, stdout, stderr, isatty(STDIN_FILENO) ? redraw : TRedraw::None);
    // Switched on ahead of the checks below, so that an unknown command or a parse error is
    // already reported as events.
    const bool json = AsksForJson(argc, argv);
    if (json) view.UseJsonEvents();
    // Asked before the parse, so that a mistyped command gets the list of commands instead of the
    // parser's own error.
    if (const std::string unknown = UnknownCommand(app, argc, argv); !unknown.empty())
        return EndWithUsageError(view, unknown);
    try {
        // Throws for --help as well as for mistakes; the exit code of the exception tells the two
        // apart, 0 being a request for help.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() != 0) return EndWithUsageError(view, ParseErrorText(e.what()));
        // The help is collected in strings instead of going straight to std::cout, so that
        // WriteText writes it and a console shows its characters whatever its code page. What
        // lands in err is not shown.
        std::ostringstream out, err;
        app.exit(e, out, err);
        WriteText(stdout, out.str());  // --help
        view.End(ExitCompleted);
        return ExitCompleted;
    }

    std::setlocale(LC_ALL, "");  // the user's time format and decimal separator in the log
    // The name comes from the parser, so a command must stand in the command table under the same
    // name as its subcommand: the result is dereferenced without a check.
    const TCommand& command = *FindCommand(app.get_subcommands().front()->get_name());
    // Declared outside the block that opens it, because the view, the bench and the recording of a
    // quit use it until the command has ended.
    TLogFile logFile;
    if (!args.LogPath.empty()) {
        // Compared before the log is opened, so a refused command has appended nothing to the
        // file. An empty output path means that none was given and skips the comparison.
        if (!args.Read.Output.empty() && NamesTheSameFile(args.LogPath, args.Read.Output)) {
            return EndWithUsageError(
                view, "nalvik-flash: " + Tr("the log file {1} is also the output file; give --log "
                                            "another file",
                                            {args.LogPath}));
        }
        std::string whyNot;
        if (!logFile.Open(args.LogPath, command.Name, whyNot))
            return EndWithUsageError(view, "nalvik-flash: " + whyNot);
        // Only after a successful Open: the two refusals above go to the view alone.
        view.CopyLogTo(&logFile);
    }
    if (nalvik::UsesStandInImages() && command.RunsAJob) view.Note(front::texts::StandInNote());

    // Set before either way of running, the bench or the single command.
    UseRecordsServer(args.RecordsServer);
    const TBenchChoice& bench = args.Bench;
    // The runs of a bench open real adapters: a simulation asked for must not become one.
    if (args.Backend.Simulate && bench.Serials.size() > 1)
        return EndWithUsageError(view, "nalvik-flash: " + Tr("--simulate has one simulated "
                                                             "adapter; give it one --serial at "
                                                             "most"));
    // Several adapters: each module in a run of its own, under this process.
    if (bench.All || bench.Ports.size() + bench.Serials.size() > 1) {
        // A bench installs this counter and returns before the handler of a single run is
        // installed, so one process never has both.
        InstallInterruptCounter();
        TBenchPlan plan;
        plan.Command = command.Name;
        // Serial numbers and ports are counted together: one --serial with one --port makes 2 and
        // comes here, while a single one of either goes on to the ordinary run below.
        plan.Serials = bench.Serials;
        plan.Ports = bench.Ports;
        // A temporary session that only lists devices. It is gone at the end of the statement and
        // has opened no adapter, which leaves them free for the runs.
        const auto devices =
            nalvik::front::TAdapterSession(AdapterChoice(args.Backend)).Candidates();
        // Adds to the adapters named by options, so the check for duplicates has to come after it
        // to see the complete plan. Both work from the same device list.
        if (bench.All) AddAdaptersInReach(devices, plan);
        if (const auto twice = AdapterNamedTwice(plan, devices))
            return EndWithUsageError(
                view, "nalvik-flash: " + Tr("{1} and {2} name the same adapter; name each "
                                            "adapter once",
                                            {twice->first, twice->second}));
        plan.RunOptions = BenchRunOptions(command, args);
        // The table moves the cursor up: only where escape sequences are acted on.
        TBenchScreen screen(stderr, json                         ? TScreenKind::Json
                                    : redraw == TRedraw::Escapes ? TScreenKind::Table
                                                                 : TScreenKind::Lines);
        // The program options are passed only for a command that asks for confirmation first, and
        // the log only when --log was given; a null pointer stands for "none" in both places.
        const int status = RunBenchCommand(plan, command.ConfirmsFirst ? &args.Program : nullptr,
                                           screen, view, args.LogPath.empty() ? nullptr : &logFile);
        view.End(status);
        return status;
    }
    // Comes before the handler is installed, so that an interrupt arriving right afterwards
    // already finds the log file to record the quit in.
    RecordQuitIn(logFile);
    // The closing JSON line is built now, so the handler has no string to put together at the
    // moment of the interrupt. Without JSON events it is empty.
    InstallInterruptHandler(json ? EndEvent(ExitQuit) + "\n" : "");

    // The view is ended after the command has returned, so the end event or line follows
    // everything the command wrote.
    const int status = command.Run(args, view);
    view.End(status);
    return status;
}
