/*
 * Turns job records and counts per outcome into the text of a table, CSV or JSON, and words the
 * messages about records that cannot be kept. FormatJobs and FormatCounts choose by the format
 * name and return the whole text without printing it. Table and CSV use translated words for
 * people and spreadsheets, while JSON keeps the untranslated names so that programs reading it do
 * not depend on the language.
 */
#include "cli/JobTexts.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "cli/BenchRow.h"
#include "records/JobCsv.h"
#include "records/System.h"
#include "runs/JsonEvents.h"
#include "texts/Translation.h"

namespace nalvik::cli {

namespace {

using records::TJob;
using records::TJobOutcome;

// The outcomes in the order the counts are said.
constexpr std::array<TJobOutcome, 6> Outcomes = {TJobOutcome::Done,        TJobOutcome::Stopped,
                                                 TJobOutcome::Failed,      TJobOutcome::Refused,
                                                 TJobOutcome::Interrupted, TJobOutcome::Running};

// For the table and CSV forms; the JSON form takes records::OutcomeName directly.
std::string OutcomeWord(TJobOutcome outcome) {
    return Translate(records::OutcomeName(outcome));
}

std::string UtcTime(std::int64_t ms) {
    // Whole seconds go through the calendar and the remainder is put back as three digits: 1500 ms
    // becomes 1970-01-01T00:00:01.500Z.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    const std::tm utc = records::UtcCalendar(seconds);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char withMs[48];
    std::snprintf(withMs, sizeof withMs, "%s.%03dZ", text, static_cast<int>(ms % 1000));
    return withMs;
}

// Fills text up to width characters, not bytes, so that Cyrillic columns line up. It relies on
// FitWidth returning at most width characters, as the unsigned subtraction below would otherwise
// wrap to a huge count.
std::string Padded(const std::string& text, std::size_t width) {
    std::string cut = FitWidth(text, width);
    std::size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "ок" has four
    // bytes but counts as two, so a width of 7 adds five spaces.
    for (const char c : cut) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return cut + std::string(width - characters, ' ');
}

std::string Json(const std::vector<TJob>& jobs) {
    std::string text = "[";
    for (const TJob& job : jobs) {
        // value must already be JSON: text passes through JsonString, while numbers, true, false
        // and null go in bare. last leaves out the comma, which JSON does not allow before the
        // closing brace.
        const auto field = [&text](const char* name, const std::string& value, bool last = false) {
            text += JsonString(name) + ":" + value + (last ? "" : ",");
        };
        // A value that was not recorded becomes null, which keeps it apart from a real 0.
        const auto number = [](std::optional<std::int64_t> value) {
            return value ? std::to_string(*value) : std::string("null");
        };
        // Text holds just "[" before the first job, so a size above 1 means an object precedes
        // this one and needs a comma. With no jobs the result is still a valid empty array.
        text += text.size() > 1 ? ",\n{" : "\n{";
        field("id", JsonString(job.Id));
        field("started", JsonString(UtcTime(job.StartedMs)));
        field("utc_offset_minutes", std::to_string(job.UtcOffsetMinutes));
        field("duration_ms", number(job.DurationMs));
        field("station", JsonString(job.Station));
        field("user", JsonString(job.User));
        field("program_version", JsonString(job.ProgramVersion));
        field("front_end", JsonString(job.FrontEnd));
        field("adapter_backend", JsonString(job.AdapterBackend));
        field("adapter", JsonString(job.Adapter));
        field("command", JsonString(job.Command));
        field("board", JsonString(job.Board));
        field("version_before", JsonString(job.VersionBefore));
        field("version_after", JsonString(job.VersionAfter));
        field("image_board", JsonString(job.ImageBoard));
        field("image_sha256", JsonString(job.ImageSha256));
        field("image_stand_in", job.ImageStandIn ? "true" : "false");
        field("factory_outputs", job.FactoryOutputs ? "true" : "false");
        field("outcome", JsonString(records::OutcomeName(job.Outcome)));
        field("reason", JsonString(job.Reason));
        field("blocks_mended", number(job.BlocksMended));
        field("module_state", JsonString(records::ModuleStateName(job.ModuleState)), true);
        text += "}";
    }
    return text + "\n]\n";
}

// The widths of the heading are repeated in the rows below and have to be changed together. The
// reason comes last without padding or cutting, since its length is open.
std::string Table(const std::vector<TJob>& jobs) {
    std::string text = Padded(Translate("started"), 19) + " " + Padded(Translate("command"), 7) +
                       " " + Padded(Translate("adapter"), 16) + " " +
                       Padded(Translate("board"), 5) + " " + Padded(Translate("version"), 7) + " " +
                       Padded(Translate("outcome"), 11) + " " + Padded(Translate("seconds"), 7) +
                       " " + Translate("reason") + "\n";
    for (const TJob& job : jobs)
        text += Padded(records::StationTime(job), 19) + " " + Padded(job.Command, 7) + " " +
                Padded(job.Adapter.empty() ? job.AdapterBackend : job.Adapter, 16) + " " +
                Padded(job.Board, 5) + " " + Padded(job.VersionBefore, 7) + " " +
                Padded(OutcomeWord(job.Outcome), 11) + " " +
                Padded(records::DurationSeconds(job), 7) + " " + job.Reason + "\n";
    return text;
}

}  // namespace

// A format other than "csv" or "json" gives the table, so a misspelt name is not reported here.
std::string FormatJobs(const std::vector<TJob>& jobs, const std::string& format) {
    if (format == "csv")
        return records::JobsCsv(jobs, [](const char* english) { return Translate(english); });
    if (format == "json") return Json(jobs);
    return Table(jobs);
}

std::string FormatCounts(const std::map<TJobOutcome, int>& counts, const std::string& format) {
    const auto count = [&counts](TJobOutcome outcome) {
        // An outcome absent from the map is said as 0, so the answer has the same six entries
        // whatever was found.
        const auto it = counts.find(outcome);
        return std::to_string(it == counts.end() ? 0 : it->second);
    };
    // The CSV text opens with the UTF-8 byte-order mark, by which spreadsheet programs recognise
    // the encoding. The JSON text opens with its brace, and the size test in the loop counts on
    // that single character to place the commas.
    std::string text = format == "csv" ? "\xEF\xBB\xBF" : format == "json" ? "{" : "";
    for (const TJobOutcome outcome : Outcomes) {
        if (format == "json")
            text += std::string(text.size() > 1 ? "," : "") +
                    JsonString(records::OutcomeName(outcome)) + ":" + count(outcome);
        else if (format == "csv")
            text += records::CsvField(OutcomeWord(outcome)) + ";" + count(outcome) + "\r\n";
        else
            text += Padded(OutcomeWord(outcome), 12) + " " + count(outcome) + "\n";
    }
    return format == "json" ? text + "}\n" : text;
}

std::string NoServerClientText() {
    return Tr(
        "this build has no PostgreSQL client, so it cannot use a records server; the jobs stay "
        "on this station");
}

std::string StoreProblemText(const records::TStoreProblem& problem) {
    if (problem.Kind == records::TStoreProblem::TKind::NoFolder)
        return Tr(
            "this station keeps no job records: the account has no home folder and "
            "XDG_DATA_HOME is not set; set XDG_DATA_HOME to a folder of this account's own");
    if (problem.Kind == records::TStoreProblem::TKind::SetAside)
        return Tr(
            "the job records {1} were damaged; they are kept as {2}, and new records were "
            "begun",
            {problem.Path, problem.SetAsidePath});
    // Reached for the remaining kinds of problem. The wording fits a job being recorded, so
    // RunJobs uses a sentence of its own when it cannot read the records.
    return Tr(
        "cannot write the record of this job to {1}: {2}; the run goes on, and the record "
        "is written as soon as it can be while this program runs",
        {problem.Path, problem.Detail});
}

}  // namespace nalvik::cli
