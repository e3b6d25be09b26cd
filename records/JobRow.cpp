/*
 * Maps a job to a row of text values and back, and turns a filter into an SQL condition with its
 * values kept apart. JobColumns, JobRow and JobFromRow agree by position alone, so a new column
 * has to enter all three at the same place and raise JobColumnCount. Absent optional numbers
 * travel as null, not as 0.
 */
#include "records/JobRow.h"

namespace nalvik::records {

const char* const JobColumns =
    "id, started_ms, utc_offset_minutes, duration_ms, station, os_user, program_version, "
    "front_end, adapter_backend, adapter, command, board, version_before, version_after, "
    "image_board, image_sha256, image_stand_in, factory_outputs, outcome, reason, "
    "blocks_mended, module_state";

namespace {

// The text columns after duration_ms, in order.
using TTextField = std::string TJob::*;
// Writing and reading both loop over this table, so its order must match the twelve names from
// station to image_sha256 in JobColumns.
constexpr TTextField TextFields[] = {
    &TJob::Station,        &TJob::User,         &TJob::ProgramVersion, &TJob::FrontEnd,
    &TJob::AdapterBackend, &TJob::Adapter,      &TJob::Command,        &TJob::Board,
    &TJob::VersionBefore,  &TJob::VersionAfter, &TJob::ImageBoard,     &TJob::ImageSha256};

// Null counts as 0; std::stoll throws on text that does not begin with a number.
std::int64_t Number(const std::optional<std::string>& text) {
    return text ? std::stoll(*text) : 0;
}

}  // namespace

TRowValues JobRow(const TJob& job) {
    TRowValues row = {
        job.Id, std::to_string(job.StartedMs), std::to_string(job.UtcOffsetMinutes),
        job.DurationMs ? std::optional(std::to_string(*job.DurationMs)) : std::nullopt};
    for (const TTextField field : TextFields) row.push_back(job.*field);
    row.push_back(job.ImageStandIn ? "1" : "0");
    row.push_back(job.FactoryOutputs ? "1" : "0");
    row.push_back(OutcomeName(job.Outcome));
    row.push_back(job.Reason);
    row.push_back(job.BlocksMended ? std::optional(std::to_string(*job.BlocksMended))
                                   : std::nullopt);
    row.push_back(ModuleStateName(job.ModuleState));
    return row;
}

TJob JobFromRow(const std::function<std::optional<std::string>(int)>& column) {
    TJob job;
    // Each increment stands in a statement of its own, which fixes the order in which the columns
    // are taken.
    int at = 0;
    job.Id = column(at++).value_or("");
    job.StartedMs = Number(column(at++));
    job.UtcOffsetMinutes = static_cast<int>(Number(column(at++)));
    // Null leaves the duration unset, which tells a job without a recorded end from one that took
    // 0 ms.
    if (const auto duration = column(at++)) job.DurationMs = std::stoll(*duration);
    for (const TTextField field : TextFields) job.*field = column(at++).value_or("");
    job.ImageStandIn = Number(column(at++)) != 0;
    job.FactoryOutputs = Number(column(at++)) != 0;
    job.Outcome = OutcomeNamed(column(at++).value_or("")).value_or(TJobOutcome::Failed);
    job.Reason = column(at++).value_or("");
    if (const auto mended = column(at++)) job.BlocksMended = std::stoi(*mended);
    job.ModuleState = ModuleStateNamed(column(at++).value_or("")).value_or(TModuleState::Unknown);
    return job;
}

// Values reach the SQL only through placeholders, never as part of its text. Limit and Unforwarded
// are not looked at here; TJobStore::Find adds those itself.
std::string FilterSql(const TJobFilter& filter, std::vector<std::string>& values,
                      const std::function<std::string(std::size_t)>& placeholder) {
    // Always true, so each condition can start with AND, and an empty filter still gives valid SQL
    // that selects every row.
    std::string where = " WHERE 1 = 1";
    const auto condition = [&](const std::string& before, const std::string& value,
                               const std::string& after = "") {
        // Pushed first, so that the new size is this value's number, counted from 1.
        values.push_back(value);
        where += " AND " + before + placeholder(values.size()) + after;
    };
    if (filter.SinceMs) condition("started_ms >= ", std::to_string(*filter.SinceMs));
    // The end is exclusive: a job started exactly at UntilMs belongs to the next period, and
    // adjoining periods never share one.
    if (filter.UntilMs) condition("started_ms < ", std::to_string(*filter.UntilMs));
    if (!filter.Board.empty()) condition("board = ", filter.Board);
    if (!filter.Version.empty()) {
        // Pushed twice because a bare "?" uses up one value each time. After a board as value 1,
        // the version is values 2 and 3.
        values.push_back(filter.Version);
        values.push_back(filter.Version);
        where += " AND (version_before = " + placeholder(values.size() - 1) +
                 " OR version_after = " + placeholder(values.size()) + ")";
    }
    if (filter.Outcome) condition("outcome = ", OutcomeName(*filter.Outcome));
    if (!filter.Adapter.empty()) condition("adapter = ", filter.Adapter);
    if (!filter.Station.empty()) condition("station = ", filter.Station);
    return where;
}

}  // namespace nalvik::records
