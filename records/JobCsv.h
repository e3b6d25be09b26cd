// The jobs as a spreadsheet file, the same from every front end: UTF-8 with a byte-order mark,
// ';' between fields and CR LF after each line, as a spreadsheet in a Russian locale opens it;
// a field holding ';', '"' or a line break is quoted. The words (the header, outcomes, states,
// yes and no) come from the front end, in the person's language.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "records/Job.h"

namespace nalvik::records {

// The words of the file in the person's language, from their English names: the header's
// ("started", "UTC offset, minutes", ...), OutcomeName's, ModuleStateName's, "yes" and "no".
using TWords = std::function<std::string(const char* english)>;

std::string JobsCsv(const std::vector<TJob>& jobs, const TWords& words);

// One field as the file holds it (quoted where it must be).
std::string CsvField(const std::string& text);

// The start of a job as the station's clock showed it: "2026-12-17 08:30:05".
std::string StationTime(const TJob& job);

// The job's duration in seconds to a tenth, "12.3"; empty while it runs.
std::string DurationSeconds(const TJob& job);

}  // namespace nalvik::records
