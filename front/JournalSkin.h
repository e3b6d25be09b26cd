// What the job journal needs from a window skin: the main window's line of today's jobs and its
// "Журнал работ" button, and the journal window (the jobs' table newest first, a filter by date
// and outcome, the export to CSV). As with TWindowSkin, the skin decides nothing: it shows what
// TJournalLogic sets and hands it every action of the user, on the user-interface thread.
#pragma once

#include <string>
#include <vector>

namespace nalvik::front {

// A calendar day of the station's clock.
struct TDay {
    int Year = 0;
    int Month = 0;  // 1-12
    int Day = 0;    // 1-31
    bool operator==(const TDay&) const = default;
};

// The journal window's filter: the days from and until (both taken in whole) and the index
// of the outcome chosen among JournalOutcomeChoices() (0: every outcome).
struct TJournalFilter {
    TDay From;
    TDay Until;
    int Outcome = 0;
};

class TJournalSkin {
public:
    virtual ~TJournalSkin() = default;

    // The main window's line of today's jobs.
    virtual void SetTodayCounts(const std::string& text) = 0;
    // The main window's "Журнал работ" button (off while a run runs).
    virtual void SetJournalEnabled(bool enabled) = 0;

    // Opens the journal window modally with the filter in its controls and returns when the
    // user has closed it. Meanwhile it calls TJournalLogic::FilterChanged once at once and at
    // every change of the filter, and ExportClicked for its button.
    virtual void ShowJournal(const TJournalFilter& filter) = 0;
    // The journal window's table: one row of JournalColumns() cells per job, newest first.
    virtual void SetJournalRows(const std::vector<std::vector<std::string>>& rows) = 0;
    // The line under the table: how many jobs, or why none can be read.
    virtual void SetJournalSummary(const std::string& text) = 0;
    // The save dialog for the CSV file, starting at suggestedName; the path chosen (UTF-8),
    // empty when the user cancelled.
    virtual std::string AskSaveFile(const std::string& suggestedName) = 0;
    // A message box over the journal window: an error or a plain message.
    virtual void ShowJournalMessage(const std::string& text, bool error) = 0;
};

}  // namespace nalvik::front
