// The commands of nalvik-flash, one row each: the parser, the help, the dispatch, the bench's
// run options and the tests' list of commands are all made from this table, so a new command is
// one row and its handler.
#pragma once

#include <CLI/CLI.hpp>

#include <span>
#include <string>
#include <vector>

#include "cli/BackendChoice.h"
#include "cli/Commands.h"
#include "cli/ConsoleView.h"
#include "cli/JobsCommand.h"

namespace nalvik::cli {

// The adapters of a command that may run on several at once: --port and --serial, each
// repeatable, and --all.
struct TBenchChoice {
    std::vector<std::string> Ports;
    std::vector<std::string> Serials;
    bool All = false;
};

// Everything the options of every command parse into.
struct TCommandArgs {
    TBackendChoice Backend;
    TBenchChoice Bench;
    TProgramArgs Program;
    bool VerifyFactoryOutputs = false;
    TReadArgs Read;
    TJobsArgs Jobs;
    std::string RecordsServer;     // --records-server of a command that runs a job
    std::string LogPath;           // --log FILE
    std::string Progress = "bar";  // --progress
};

// Which adapter options a command takes.
enum class TAdapterOptions {
    None,    // none: the command opens no adapter
    Search,  // --simulate alone: the command looks for adapters without opening one
    One,     // --simulate, or one --port or --serial
    Bench,   // --simulate, or --port and --serial repeated, or --all: several at once
};

struct TCommand {
    const char* Name;
    const char* Help;  // English; the help translates it
    TAdapterOptions Adapters;
    // Runs a recorded job on a module with the firmware images: takes --records-server, and a
    // build with stand-in images says so.
    bool RunsAJob;
    // The refusal of stand-in images and the one confirmation come before a bench's runs start.
    bool ConfirmsFirst;
    // Adds the command's own options (besides adapters, records and output); null: none.
    void (*AddOptions)(CLI::App& command, TCommandArgs& args);
    // Makes the subcommand itself where its own file does; null: made from Name and Help.
    CLI::App* (*Make)(CLI::App& app, TCommandArgs& args);
    // Runs the command on one adapter (or none); returns the exit status.
    int (*Run)(TCommandArgs& args, TConsoleView& view);
};

std::span<const TCommand> Commands();

// The row of the command named so, or null.
const TCommand* FindCommand(const std::string& name);

// Every command of the table added to app with all its options, in the table's order.
void AddCommands(CLI::App& app, TCommandArgs& args);

// The options passed to every run of a bench of the command.
std::vector<std::string> BenchRunOptions(const TCommand& command, const TCommandArgs& args);

}  // namespace nalvik::cli
