// The texts of the job journal in the windows: the main window's button and today's counts, the
// "Журнал работ" window, and the Russian words of the jobs' table and of its CSV export.
#pragma once

#include <string>

#include "records/JobStore.h"

namespace nalvik::front::texts {

inline constexpr const char* JournalButton = "Журнал работ";
inline constexpr const char* JournalCaption = "Журнал работ";
inline constexpr const char* JournalFrom = "С";
inline constexpr const char* JournalUntil = "по";
inline constexpr const char* JournalOutcome = "Итог";
inline constexpr const char* AllOutcomes = "все";
inline constexpr const char* JournalExport = "Сохранить в CSV...";
inline constexpr const char* JournalClose = "Закрыть";
inline constexpr const char* CsvFilesFilter = "Таблица CSV (*.csv)";
inline constexpr const char* JournalExportedName = "журнал-работ.csv";

// The main window's line of today's jobs (the station's day): "Сегодня: выполнено 3, не
// выполнено 1"; NoTodayCounts when the records cannot be read.
std::string TodayCountsText(int done, int notDone);
inline constexpr const char* NoTodayCounts = "Журнал работ недоступен";

// Under the journal's table: how many jobs the filter takes and how many are shown.
std::string JournalSummaryText(std::size_t shown, int total, int done);

// The Russian of a word that the records and their CSV file name in English: the columns
// ("started", "outcome", ...), the outcomes, the module states, "yes", "no"; the command names
// ("program", "query", ...). English when it has none.
std::string JournalWord(const char* english);

// What the person is told (once, in the log after the run) when the job records cannot be kept.
std::string StoreProblemText(const records::TStoreProblem& problem);
// When the journal or its file cannot be read or written.
std::string JournalReadFailure(const std::string& detail);
std::string ExportFailure(const std::string& file, const std::string& detail);
std::string ExportDone(const std::string& file, std::size_t jobs);

}  // namespace nalvik::front::texts
