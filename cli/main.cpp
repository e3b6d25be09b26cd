// nalvik-flash: the command-line programmer. The same update procedures as the window program,
// for scripts, service benches and terminals.
#include <CLI/CLI.hpp>

#include <clocale>
#include <cstdio>
#include <string_view>
#include <unistd.h>

#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/PortOption.h"
#include "cli/StandardStreams.h"
#include "platform/Processor.h"
#include "update/FirmwareImages.h"

using namespace nalvik::cli;

namespace {

constexpr const char* Description = R"(nalvik-flash: puts new firmware into the main module of the Nalvik vehicle security
system through the system's USB bus adapter.

Commands:
  query     read the module's update state and firmware version, and say whether this program
            can update it
  program   write the firmware image that fits the module's board, read every block back, and
            only then commit it; asks for confirmation first unless --yes
  monitor   print every record of the adapter's event log (status reports and bus messages)
            until Ctrl-C: shows which units talk on the bus

The adapter is found by its USB description "Tavrin USB adapter" (through libusb first, then
the kernel's serial driver), unless --port names a serial device or --simulate uses the
simulated module built into this program.

Output: stdout carries only the log, one line per log line, exactly as the window program shows
it (UTF-8, time stamps included). stderr carries progress (a bar on a terminal, otherwise a
line at least every 10%), questions, messages and errors. A question is answered on the
terminal; when stdin is not a terminal, one line is read from it: "ok" in any case means OK,
anything else or the end of input means Cancel.

Ctrl-C during a run asks it to stop at its next safe point (the module keeps its update marker
and can be programmed again); a second Ctrl-C quits at once.

Exit status: 0 the operation completed (query: the version line was written; program:
"Программирование закончено" was written); 1 it ended otherwise; 2 usage error, or stand-in
images refused for a real adapter; 3 no adapter could be opened.)";

void AddBackendOptions(CLI::App& command, TBackendChoice& backend) {
    auto* port = command
                     .add_option("--port", backend.Port,
                                 "Serial device of the adapter (e.g. /dev/ttyUSB0), whatever "
                                 "its description")
                     ->check(DevicePath());
    auto* simulate = command.add_flag("--simulate", backend.Simulate,
                                      "Use the simulated adapter and main module in this program");
    port->excludes(simulate);
    for (CLI::Option* option : AddSimulatorOptions(command, backend.Sim)) option->needs(simulate);
}

// The first argument that is not an option names the command; false with a message when it
// names none of them.
bool KnowsTheCommand(const CLI::App& app, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with('-')) continue;
        for (const CLI::App* command : app.get_subcommands({}))
            if (command->check_name(std::string(argument))) return true;
        std::string names;
        for (const CLI::App* command : app.get_subcommands({}))
            names += (names.empty() ? "" : ", ") + command->get_name();
        std::fprintf(stderr,
                     "nalvik-flash: unknown command '%s'; the commands are %s (nalvik-flash "
                     "--help tells more)\n",
                     argv[i], names.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    SecureStandardStreams();       // before anything opens a file
    nalvik::KeepToOneProcessor();  // before any thread exists, so that all of them inherit it

    CLI::App app(Description, "nalvik-flash");
    app.require_subcommand(1);
    app.get_formatter()->column_width(34);

    TBackendChoice backend;
    TProgramArgs programArgs;

    auto* query = app.add_subcommand("query", "Read the module's update state and version");
    AddBackendOptions(*query, backend);

    auto* program = app.add_subcommand("program", "Program the module's firmware");
    program->add_flag("--factory-outputs", programArgs.FactoryOutputs,
                      "Also write the factory configuration of inputs and outputs");
    program->add_flag("-y,--yes", programArgs.Yes, "Do not ask for confirmation");
    program->add_flag("--allow-test-images", programArgs.AllowTestImages,
                      "Let a build with stand-in images program a real adapter's module");
    AddBackendOptions(*program, backend);

    auto* monitor = app.add_subcommand("monitor", "Print the bus traffic until Ctrl-C");
    AddBackendOptions(*monitor, backend);

    if (!KnowsTheCommand(app, argc, argv)) return ExitUsage;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? ExitCompleted : ExitUsage;
    }

    std::setlocale(LC_ALL, "");  // the user's time format and decimal separator in the log
    const bool terminal = isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
    TConsoleView view(stdin, stdout, stderr, terminal);
    if (nalvik::UsesStandInImages() && !monitor->parsed())
        view.Note("nalvik-flash: test build with stand-in firmware images");
    InstallInterruptHandler();

    if (query->parsed()) return RunQuery(backend, view);
    if (program->parsed()) return RunProgram(backend, programArgs, view);
    return RunMonitor(backend, view);
}
