// The bench's table on the console: one adapter's row (front/BenchRowState.h) in the table's
// columns and words; pure, so that the table's texts are tested without processes.
#pragma once

#include <string>
#include <vector>

#include "front/BenchRowState.h"
#include "front/VersionLine.h"

namespace nalvik::cli {

using front::ApplyEvent;
using front::BeginRun;
using front::ParseVersionLine;
using front::ReasonOf;
using front::TBenchRow;
using front::TRowState;

// The table: a header, then one line per row.
std::string TableHeader();
std::string RowLine(const TBenchRow& row);
// The row in lines of at most width characters: its state, a refusal's reason say, goes on under
// the state column, broken between words, rather than being cut.
std::vector<std::string> RowLines(const TBenchRow& row, std::size_t width);
// text cut to width characters (a UTF-8 sequence counts one), so that a terminal never wraps it.
std::string FitWidth(const std::string& text, std::size_t width);
// done, stopped, failed, refused (translated); the progress while running.
std::string StateText(const TBenchRow& row);

}  // namespace nalvik::cli
