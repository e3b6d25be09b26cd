/*
 * Builds the whole spreadsheet text in memory: one header line, then one line for each job in the
 * order given. Fields turns a job into cells, the front end's words translate the fixed terms, and
 * CsvField quotes each cell just before it is joined to its line. Free text such as the reason or
 * the station's name goes in untranslated.
 */
#include "records/JobCsv.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "records/System.h"

namespace nalvik::records {

namespace {

// Must keep the same order and number of entries as Fields, since nothing else ties a heading to
// its column.
constexpr std::array<const char*, 21> Header = {"started",
                                                "UTC offset, minutes",
                                                "seconds",
                                                "station",
                                                "user",
                                                "program version",
                                                "backend",
                                                "adapter",
                                                "command",
                                                "board",
                                                "version before",
                                                "version after",
                                                "image",
                                                "image SHA-256",
                                                "stand-in image",
                                                "factory outputs",
                                                "outcome",
                                                "reason",
                                                "blocks mended",
                                                "module left",
                                                "job"};

// A job's fields, in the header's order.
std::vector<std::string> Fields(const TJob& job, const TWords& words) {
    const auto yesNo = [&words](bool value) { return words(value ? "yes" : "no"); };
    return {StationTime(job),
            std::to_string(job.UtcOffsetMinutes),
            DurationSeconds(job),
            job.Station,
            job.User,
            job.FrontEnd + " " + job.ProgramVersion,
            job.AdapterBackend,
            job.Adapter,
            job.Command,
            job.Board,
            job.VersionBefore,
            job.VersionAfter,
            job.ImageBoard,
            job.ImageSha256,
            job.ImageBoard.empty() ? "" : yesNo(job.ImageStandIn),
            yesNo(job.FactoryOutputs),
            words(OutcomeName(job.Outcome)),
            job.Reason,
            job.BlocksMended ? std::to_string(*job.BlocksMended) : "",
            words(ModuleStateName(job.ModuleState)),
            job.Id};
}

}  // namespace

// Inner quotes are doubled: a;"b" becomes "a;""b""". A comma needs no quoting, because ';' is the
// separator.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string JobsCsv(const std::vector<TJob>& jobs, const TWords& words) {
    std::string text = "\xEF\xBB\xBF";  // the byte-order mark: the spreadsheet reads UTF-8
    // Header and jobs share this, so a translated word holding ';' cannot shift the columns. The
    // separator goes before each field but the first, which leaves none at the line's end.
    const auto line = [&text](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            text += (i ? ";" : "") + CsvField(fields[i]);
        text += "\r\n";
    };
    std::vector<std::string> header;
    for (const char* name : Header) header.push_back(words(name));
    line(header);
    for (const TJob& job : jobs) line(Fields(job, words));
    return text;
}

// The offset is added before the calendar conversion, so the result does not depend on the time
// zone of the computer that makes the file. With an offset of 180 minutes, 10800 seconds are added
// and a start at 05:30:05 UTC reads 08:30:05. Milliseconds are dropped.
std::string StationTime(const TJob& job) {
    const std::time_t seconds =
        static_cast<std::time_t>(job.StartedMs / 1000 + job.UtcOffsetMinutes * 60);
    const std::tm local = UtcCalendar(seconds);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string DurationSeconds(const TJob& job) {
    // Empty means no duration is set; a job that took 0 ms gives "0.0", and 12345 ms gives "12.3".
    if (!job.DurationMs) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(*job.DurationMs) / 1000);
    return text;
}

}  // namespace nalvik::records
