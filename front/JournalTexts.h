// The texts of the job journal in the windows: the main window's button and today's counts, the
// "Журнал работ" window, and the words of the jobs' table and of its CSV export, in the user's
// language.
#pragma once

#include <string>

#include "records/JobStore.h"
#include "texts/Translation.h"

namespace nalvik::front::texts {

inline const char* JournalButton() {
    return Translate("Job journal");
}
inline const char* JournalCaption() {
    return Translate("Job journal");
}
inline const char* JournalFrom() {
    return Translate("From");
}
inline const char* JournalUntil() {
    return Translate("to");
}
inline const char* JournalOutcome() {
    return Translate("Outcome");
}
inline const char* AllOutcomes() {
    return Translate("all");
}
inline const char* JournalExport() {
    return Translate("Save as CSV...");
}
inline const char* JournalClose() {
    return Translate("Close");
}
inline const char* CsvFilesFilter() {
    return Translate("CSV table (*.csv)");
}
inline const char* JournalExportedName() {
    return Translate("job-journal.csv");
}

// The main window's line of today's jobs (the station's day): "Сегодня: выполнено 3, не
// выполнено 1"; NoTodayCounts when the records cannot be read.
std::string TodayCountsText(int done, int notDone);
inline const char* NoTodayCounts() {
    return Translate("The job journal is unavailable");
}

// Under the journal's table: how many jobs the filter takes and how many are shown.
std::string JournalSummaryText(std::size_t shown, int total, int done);

// A word that the records and their CSV file name in English, in the user's language: the columns
// ("started", "outcome", ...), the outcomes, the module states, "yes", "no"; the command names
// ("program", "query", ...). English when the catalogue has none.
std::string JournalWord(const char* english);

// What the person is told (once, in the log after the run) when the job records cannot be kept.
std::string StoreProblemText(const records::TStoreProblem& problem);
// When the journal or its file cannot be read or written.
std::string JournalReadFailure(const std::string& detail);
std::string ExportFailure(const std::string& file, const std::string& detail);
std::string ExportDone(const std::string& file, std::size_t jobs);

}  // namespace nalvik::front::texts
