// A job as one row of the records, the same in the station's SQLite database and on the shared
// PostgreSQL server: the columns in order, each value as text (null where the job has none),
// and the filter's conditions over them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/Job.h"
#include "records/JobStore.h"

namespace nalvik::records {

// "id, started_ms, ..., module_state"
extern const char* const JobColumns;
constexpr int JobColumnCount = 22;

using TRowValues = std::vector<std::optional<std::string>>;

TRowValues JobRow(const TJob& job);
// column(i): the text of column i, nothing for null.
TJob JobFromRow(const std::function<std::optional<std::string>(int)>& column);

// " WHERE ..." over the columns, its values appended to values in order; placeholder(n) writes
// the n-th (from 1): "?" for SQLite, "$n" for PostgreSQL.
std::string FilterSql(const TJobFilter& filter, std::vector<std::string>& values,
                      const std::function<std::string(std::size_t)>& placeholder);

}  // namespace nalvik::records
