/*
 * Registers the jobs subcommand with CLI11 and binds its options to the fields of a TJobsArgs.
 * Nothing is looked up here: the fields are filled when the app parses its command line, so args
 * must outlive that parse. AddRecordsServerOption stands apart so that another command can take
 * the same option with the same help.
 */
#include "cli/JobsCommand.h"

#include "texts/Translation.h"
#include "update/Boards.h"

namespace nalvik::cli {

void AddRecordsServerOption(CLI::App& command, std::string& server) {
    command.add_option("--records-server", server,
                       "The workshop's shared PostgreSQL server for the job records: a libpq "
                       "connection string or service name, without a password (keep it in "
                       "~/.pgpass or the service file); default: the settings file's");
}

CLI::App* AddJobsCommand(CLI::App& app, TJobsArgs& args) {
    auto* jobs = app.add_subcommand("jobs", "List the jobs recorded on this station");
    // Only for options bound to a string; --limit is a number and is added directly. The returned
    // option lets a call chain its checks.
    const auto option = [jobs](const char* name, std::string& value, const std::string& help) {
        return jobs->add_option(name, value, help);
    };
    option("--since", args.Since,
           "Jobs started on or after this local date or time: 2026-12-17, "
           "\"2026-12-17 08:30\" or today");
    option("--until", args.Until, "Jobs started before this time, or on or before this date");
    // The help names the boards from the table itself, joined as "a, b, c", so a board added to
    // Boards appears here without an edit.
    std::string boards;
    for (const TBoard& board : Boards)
        boards += (boards.empty() ? "" : ", ") + BoardName(board.Code);
    option("--board", args.Board, Tr("Only this board: {1}", {boards}));
    option("--version", args.Version, "Only modules with this firmware version before or after");
    // A value outside this set is refused while parsing, before RunJobs is reached.
    option("--outcome", args.Outcome, "Only jobs that ended so")
        ->check(CLI::IsMember({"done", "stopped", "failed", "refused", "interrupted", "running"}));
    option("--adapter", args.Adapter, "Only this adapter: its serial number or port");
    option("--station", args.Station, "Only jobs of this station (computer name)");
    // capture_default_str reads the field as it stands now, so the help shows the initial value
    // from TJobsArgs.
    option("--format", args.Format, "table, csv (for a spreadsheet) or json")
        ->check(CLI::IsMember({"table", "csv", "json"}))
        ->capture_default_str();
    jobs->add_flag("--counts", args.Counts, "How many jobs ended each way, instead of the jobs");
    jobs->add_option("--limit", args.Limit, "The newest this many jobs; 0 for all")
        ->capture_default_str();
    jobs->add_flag("--server", args.Server, "Every station's jobs, from the shared server");
    jobs->add_flag("--init-server", args.InitServer,
                   "Make the job records on the shared server (once; safe to repeat)");
    AddRecordsServerOption(*jobs, args.RecordsServer);
    return jobs;
}

}  // namespace nalvik::cli
