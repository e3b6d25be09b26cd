// What the windows do with the job records: the main window's count of today's jobs (done and not
// done) and the "Журнал работ" window: the station's jobs newest first, chosen by days and by
// outcome, exported to CSV as the command line exports them. No toolkit: the skin
// (TJournalSkin) shows what this sets.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "front/JournalSkin.h"
#include "records/Job.h"
#include "records/JobStore.h"

namespace nalvik::front {

// The outcome filter's choices, in order: every outcome, then each ended outcome.
struct TOutcomeChoice {
    std::string Label;
    std::optional<records::TJobOutcome> Outcome;
};
const std::vector<TOutcomeChoice>& JournalOutcomeChoices();

// The table's column headers.
const std::vector<std::string>& JournalColumns();

// The station's day at a moment (seconds since 1970), and the moment its midnight began, in
// milliseconds since 1970 (the station's time-zone rules, summer time included).
TDay DayAt(std::time_t seconds);
std::int64_t DayStartMs(const TDay& day);
// The day count days after (or before, when negative) day.
TDay DaysAfter(const TDay& day, int count);

// The system's clock.
std::time_t SystemNow();

class TJournalLogic {
public:
    // At most this many rows are shown (the newest); the export writes every job the filter
    // takes.
    static constexpr std::size_t ShownRows = 1000;

    // The station's clock, seconds since 1970.
    using TClock = std::time_t (*)();

    // database: the station's (empty: none is kept); now: the clock (a test sets its own).
    TJournalLogic(TJournalSkin& skin, std::filesystem::path database, TClock now = &SystemNow);

    // The main window's count of today's jobs, read afresh.
    void RefreshToday();
    // A window's run began (true) or ended: the button is off meanwhile, and today's counts
    // are read again after.
    void RunChanged(bool running);
    // The main window's button: opens the journal window on the last 30 days, every outcome
    // (nothing while a run runs: a modal window would hold the run until it closed).
    void JournalClicked();
    // The journal window's filter changed (and once as it opens).
    void FilterChanged(const TJournalFilter& filter);
    // Its export button: the jobs that the filter takes, to the file that the user names.
    void ExportClicked();

private:
    // The filter's jobs (all when limit is 0) and how many per outcome; false, having said
    // why, when the records cannot be read.
    records::TJobFilter StoreFilter(const TJournalFilter& filter) const;
    bool OpenStore(std::string& whyNot);

    TJournalSkin& Skin;
    std::filesystem::path Database;
    TClock Now;
    std::optional<records::TJobStore> Store;
    TJournalFilter Filter;
    bool Running = false;
};

}  // namespace nalvik::front
