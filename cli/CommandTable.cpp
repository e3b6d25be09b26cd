/*
 * Builds the command line from one table and hands the parsed result to the command that was
 * named. AddCommands walks the table and binds each option to a field of one shared TCommandArgs;
 * after parsing, a row's Run reads its choices from that same object. Commands that can run on
 * several adapters collect their ports and serial numbers in lists, and OneAdapter turns those
 * back into a single choice when such a command runs on one adapter. BenchRunOptions goes the
 * other way, from parsed fields to arguments for the runs of a bench.
 */
#include "cli/CommandTable.h"

#include "cli/SystemTexts.h"
#include "front/AdapterOptions.h"
#include "texts/Translation.h"

namespace nalvik::cli {

namespace {

// --log and --progress, which every command takes.
void AddOutputOptions(CLI::App& command, TCommandArgs& args) {
    // Options hold references to the fields of args, here and in the functions below, so args must
    // stay alive and in place until parsing is done.
    command.add_option("--log", args.LogPath,
                       "Append each log line, with date, time and command, to this file");
    // capture_default_str takes the field's value at this moment for the help, so "bar" has to be
    // set in args already.
    command
        .add_option("--progress", args.Progress,
                    "bar: a bar on a terminal, else a line every 10%; json: one JSON "
                    "object per line on stderr")
        ->check(CLI::IsMember({"bar", "json"}))
        ->capture_default_str();
}

// --simulate and its options.
CLI::Option* AddSimulateOptions(CLI::App& command, TBackendChoice& backend) {
    // The flag is returned so that the callers can exclude other options against it.
    auto* simulate = command.add_flag("--simulate", backend.Simulate,
                                      "Use the simulated adapter and main module in this program");
    // A simulator option given without --simulate is refused by the parser instead of being
    // ignored.
    for (CLI::Option* option : AddSimulatorOptions(command, backend.Sim)) option->needs(simulate);
    return simulate;
}

// --simulate and its options, and one adapter by --port or --serial.
void AddOneAdapterOptions(CLI::App& command, TBackendChoice& backend) {
    auto* simulate = AddSimulateOptions(command, backend);
    // The description is translated with {1} still in it and filled afterwards; filled first, it
    // would no longer be the text that is looked up.
    auto* port =
        command
            .add_option("--port", backend.Port,
                        Fill(Translate("Serial device of the adapter (e.g. {1}), whatever its "
                                       "description"),
                             {SerialDeviceExample}))
            ->check(front::DevicePath());
    auto* serial = command
                       .add_option("--serial", backend.Serial,
                                   "USB serial number of the adapter to use (see list)")
                       ->check(front::SerialNumber());
    // The parser applies an exclusion in both directions, so one call a pair is enough. Nothing
    // excludes --serial from --simulate, so those two may be given together.
    port->excludes(simulate);
    port->excludes(serial);
}

// --simulate and its options, and the adapters of a command that may run on several at once.
void AddBenchOptions(CLI::App& command, TBackendChoice& backend, TBenchChoice& bench) {
    auto* simulate = AddSimulateOptions(command, backend);
    // A list option would otherwise take several values after one name. With
    // allow_extra_args(false) each --port takes one: "--port A --port B" gives {A, B}, while in
    // "--port A B" the B is left over as an argument of its own.
    auto* port = command
                     .add_option("--port", bench.Ports,
                                 Fill(Translate("Serial device of the adapter (e.g. {1}), "
                                                "whatever its description; repeat it to run on "
                                                "several adapters at once"),
                                      {SerialDeviceExample}))
                     ->check(front::DevicePath())
                     ->allow_extra_args(false);
    auto* serial = command
                       .add_option("--serial", bench.Serials,
                                   "USB serial number of the adapter to use (see list); repeat it "
                                   "to run on several adapters at once")
                       ->check(front::SerialNumber())
                       ->allow_extra_args(false);
    auto* all = command.add_flag("--all", bench.All,
                                 "Run on every adapter plugged in, all at once, each module in a "
                                 "run of its own");
    // --all stands alone, apart from ports, serial numbers and the simulator. --port and --serial
    // may be mixed here, unlike in AddOneAdapterOptions, since each names a further adapter.
    port->excludes(simulate);
    all->excludes(port);
    all->excludes(serial);
    all->excludes(simulate);
}

// The kind also decides where --port and --serial are stored: One writes to args.Backend, Bench to
// the lists in args.Bench. A row's Run has to read from the matching place.
void AddAdapterOptions(CLI::App& command, TAdapterOptions kind, TCommandArgs& args) {
    switch (kind) {
        case TAdapterOptions::None:
            return;
        case TAdapterOptions::Search:
            AddSimulateOptions(command, args.Backend);
            return;
        case TAdapterOptions::One:
            AddOneAdapterOptions(command, args.Backend);
            return;
        case TAdapterOptions::Bench:
            AddBenchOptions(command, args.Backend, args.Bench);
            return;
    }
}

// A flash address in hex, "F400" or "0xF400", from 0000 to FFFF.
CLI::Validator FlashAddress() {
    // The validator rewrites its text as well as checking it, so it must be attached with
    // transform. The number is parsed as decimal afterwards: "F400" becomes "62464", and "1100"
    // becomes "4352" where it would otherwise be taken for eleven hundred.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::string digits =
                text.starts_with("0x") || text.starts_with("0X") ? text.substr(2) : text;
            // Four digits at most keep the value within FFFF and stoul from overflowing; "00F400"
            // is refused for its length. A bare "0x" leaves no digits and is refused too, as are
            // signs and spaces, which stoul alone would accept.
            const bool hex =
                !digits.empty() && digits.size() <= 4 &&
                digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
            // A returned text is the parser's error message; the empty one at the end means the
            // value is accepted.
            if (!hex) return Tr("expected an address from 0000 to FFFF in hex, got '{1}'", {text});
            text = std::to_string(std::stoul(digits, nullptr, 16));
            return "";
        },
        "ADDR");
}

void AddProgramOptions(CLI::App& command, TCommandArgs& args) {
    command.add_flag("--factory-outputs", args.Program.FactoryOutputs,
                     "Also write the factory configuration of inputs and outputs");
    command.add_flag("-y,--yes", args.Program.Yes, "Do not ask for confirmation");
    command.add_flag("--allow-test-images", args.Program.AllowTestImages,
                     "Let a build with stand-in images program a real adapter's module");
}

// The same flag as program's, but kept in a field of its own; BenchRunOptions looks at both.
void AddVerifyOptions(CLI::App& command, TCommandArgs& args) {
    command.add_flag("--factory-outputs", args.VerifyFactoryOutputs,
                     "Also compare the configuration of inputs and outputs");
}

void AddReadOptions(CLI::App& command, TCommandArgs& args) {
    TReadArgs& read = args.Read;
    command.add_option("-o,--output", read.Output, "The Intel HEX file to write")->required();
    // Without the option the field keeps the default it has in TReadArgs. Only the single address
    // is checked here; RunRead compares the two.
    command.add_option("--from", read.From, "First address, hex (default 1100)")
        ->transform(FlashAddress());
    command.add_option("--to", read.To, "Last address, hex, included (default FFC7)")
        ->transform(FlashAddress());
    command.add_flag("--force", read.Force, "Overwrite the file when it exists");
}

// The one adapter of a command: the first --port or --serial, where it was given as a bench's.
TBackendChoice OneAdapter(const TCommandArgs& args) {
    // Works on a copy, so args keeps what was parsed. With empty lists the choice passes through
    // unchanged, --simulate included.
    TBackendChoice backend = args.Backend;
    if (!args.Bench.Ports.empty()) backend.Port = args.Bench.Ports.front();
    if (!args.Bench.Serials.empty()) backend.Serial = args.Bench.Serials.front();
    return backend;
}

// The order of the rows is the order of the subcommands. The handlers are lambdas without
// captures, since the fields are plain function pointers; whatever they need comes through args
// and view. Rows with TAdapterOptions::Bench call OneAdapter, because their ports and serial
// numbers are not in args.Backend.
constexpr TCommand Table[] = {
    {"query", "Read the module's update state and version", TAdapterOptions::Bench, true, false,
     nullptr, nullptr,
     [](TCommandArgs& a, TConsoleView& view) { return RunQuery(OneAdapter(a), view); }},
    {"program", "Program the module's firmware", TAdapterOptions::Bench, true, true,
     AddProgramOptions, nullptr,
     [](TCommandArgs& a, TConsoleView& view) {
         return RunProgram(OneAdapter(a), a.Program, view);
     }},
    {"verify", "Compare the module's firmware with the image", TAdapterOptions::Bench, true, false,
     AddVerifyOptions, nullptr,
     [](TCommandArgs& a, TConsoleView& view) {
         return RunVerify(OneAdapter(a), a.VerifyFactoryOutputs, view);
     }},
    {"read", "Read the module's memory into an Intel HEX file", TAdapterOptions::One, true, false,
     AddReadOptions, nullptr,
     [](TCommandArgs& a, TConsoleView& view) { return RunRead(a.Backend, a.Read, view); }},
    {"monitor", "Print the bus traffic until Ctrl-C", TAdapterOptions::One, false, false, nullptr,
     nullptr, [](TCommandArgs& a, TConsoleView& view) { return RunMonitor(a.Backend, view); }},
    {"list", "Print every device the adapter is looked for among", TAdapterOptions::Search, false,
     false, nullptr, nullptr,
     [](TCommandArgs& a, TConsoleView& view) { return RunList(a.Backend, view); }},
    {"jobs", "List the jobs recorded on this station", TAdapterOptions::None, false, false, nullptr,
     [](CLI::App& app, TCommandArgs& a) { return AddJobsCommand(app, a.Jobs); },
     [](TCommandArgs& a, TConsoleView& view) { return RunJobs(a.Jobs, view); }},
};

}  // namespace

std::span<const TCommand> Commands() {
    return Table;
}

// The name must match exactly, case included. The pointer leads into the static table, so it stays
// valid and nobody frees it.
const TCommand* FindCommand(const std::string& name) {
    for (const TCommand& command : Table)
        if (name == command.Name) return &command;
    return nullptr;
}

void AddCommands(CLI::App& app, TCommandArgs& args) {
    for (const TCommand& row : Table) {
        // A subcommand that comes from Make still gets the shared options below, so Make must not
        // add --log or --progress itself.
        CLI::App* command = row.Make ? row.Make(app, args) : app.add_subcommand(row.Name, row.Help);
        if (row.AddOptions) row.AddOptions(*command, args);
        AddAdapterOptions(*command, row.Adapters, args);
        if (row.RunsAJob) AddRecordsServerOption(*command, args.RecordsServer);
        AddOutputOptions(*command, args);
    }
}

// Covers only what the runs have in common: the adapter, --log and --progress are left to the
// caller. For example, verify with --factory-outputs gives just {"--factory-outputs"}.
std::vector<std::string> BenchRunOptions(const TCommand& command, const TCommandArgs& args) {
    std::vector<std::string> options;
    if (command.ConfirmsFirst) options.push_back("--yes");  // confirmed by the bench, once
    // Program and verify store this flag in different fields, and either one leads to the same
    // argument.
    if (args.Program.FactoryOutputs || args.VerifyFactoryOutputs)
        options.push_back("--factory-outputs");
    if (args.Program.AllowTestImages) options.push_back("--allow-test-images");
    // Name and value are two separate arguments, so the value needs no quoting or joining.
    if (!args.RecordsServer.empty())
        options.insert(options.end(), {"--records-server", args.RecordsServer});
    return options;
}

}  // namespace nalvik::cli
