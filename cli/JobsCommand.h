// nalvik-flash jobs: the station's job records looked up, newest first, as a table for the
// terminal, CSV for a spreadsheet (UTF-8 with a byte-order mark, ';' between fields, as a
// Russian spreadsheet opens it) or JSON for scripts; or how many jobs ended each way.
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>

#include "cli/ConsoleView.h"

namespace nalvik::cli {

struct TJobsArgs {
    std::string Since, Until;  // "2026-12-17", "2026-12-17 08:30" or "today", local time
    std::string Board, Version, Outcome, Adapter, Station;
    std::string Format = "table";  // table, csv, json
    bool Counts = false;           // how many per outcome instead of the jobs
    std::size_t Limit = 50;        // the newest this many; 0: all
    bool Server = false;           // the shared server's jobs, every station's
    bool InitServer = false;       // make the shared server's records
    std::string RecordsServer;     // --records-server; empty: the settings file's
};

// --records-server on a command, into server.
void AddRecordsServerOption(CLI::App& command, std::string& server);

// The jobs command and its options, filling args.
CLI::App* AddJobsCommand(CLI::App& app, TJobsArgs& args);

int RunJobs(const TJobsArgs& args, TConsoleView& view);

}  // namespace nalvik::cli
