// The job records as the command line shows them: the jobs as a table, CSV or JSON, the counts
// per outcome, and what the person is told when the records cannot be kept.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "records/Job.h"
#include "records/JobStore.h"

namespace nalvik::cli {

// format: "table" (the terminal), "csv" (UTF-8 with a byte-order mark, ';' between fields,
// quoted where a field holds ';', '"' or a line break) or "json" (an array of objects).
std::string FormatJobs(const std::vector<records::TJob>& jobs, const std::string& format);
std::string FormatCounts(const std::map<records::TJobOutcome, int>& counts,
                         const std::string& format);

std::string StoreProblemText(const records::TStoreProblem& problem);
// Why a build without a PostgreSQL client (the Windows one) does not use the records server.
std::string NoServerClientText();

}  // namespace nalvik::cli
