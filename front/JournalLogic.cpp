/*
 * Reads the station's job records and turns them into text for the skin. A day range and an
 * outcome index become a store filter, the store answers with counts and jobs, and the skin gets
 * table rows, a summary line or an error message. The store is opened when first needed and kept
 * for later reads. The filter last shown is remembered, because the export button passes none of
 * its own.
 */
#include "front/JournalLogic.h"

#include <fstream>
#include <utility>

#include "front/JournalTexts.h"
#include "records/JobCsv.h"
#include "records/System.h"

namespace nalvik::front {

namespace {

using records::TJobOutcome;

// How many jobs of the counts ended done, and how many ended otherwise (running ones are
// neither yet).
std::pair<int, int> DoneAndNot(const std::map<TJobOutcome, int>& counts) {
    // Counts of 3 done, 1 failed and 1 running give {3, 1}: the running job is in neither number.
    int done = 0, notDone = 0;
    for (const auto& [outcome, count] : counts) {
        if (outcome == TJobOutcome::Done)
            done += count;
        else if (outcome != TJobOutcome::Running)
            notDone += count;
    }
    return {done, notDone};
}

// The cells follow the order of JournalColumns(), so a change here needs the same change there. An
// adapter without a name is shown by its backend, such as "sim".
std::vector<std::string> Row(const records::TJob& job) {
    return {records::StationTime(job),
            texts::JournalWord(job.Command.c_str()),
            job.Board,
            job.VersionBefore,
            job.VersionAfter,
            texts::JournalWord(records::OutcomeName(job.Outcome)),
            records::DurationSeconds(job),
            job.Adapter.empty() ? job.AdapterBackend : job.Adapter,
            job.Reason};
}

}  // namespace

// An entry's position is the index that TJournalFilter::Outcome carries, so the one without an
// outcome has to stay first. The list is built once, so its labels keep the language of the first
// call.
const std::vector<TOutcomeChoice>& JournalOutcomeChoices() {
    static const std::vector<TOutcomeChoice> choices = [] {
        std::vector<TOutcomeChoice> list = {{texts::AllOutcomes(), std::nullopt}};
        for (const TJobOutcome outcome :
             {TJobOutcome::Done, TJobOutcome::Stopped, TJobOutcome::Failed, TJobOutcome::Refused,
              TJobOutcome::Interrupted, TJobOutcome::Running})
            list.push_back({texts::JournalWord(records::OutcomeName(outcome)), outcome});
        return list;
    }();
    return choices;
}

const std::vector<std::string>& JournalColumns() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> list;
        for (const char* name : {"started", "command", "board", "version before", "version after",
                                 "outcome", "seconds", "adapter", "reason"})
            list.push_back(texts::JournalWord(name));
        return list;
    }();
    return columns;
}

TDay DayAt(std::time_t seconds) {
    // tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3 (March).
    const std::tm local = records::LocalCalendar(seconds);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::int64_t DayStartMs(const TDay& day) {
    std::tm midnight{};
    midnight.tm_year = day.Year - 1900;
    midnight.tm_mon = day.Month - 1;
    midnight.tm_mday = day.Day;
    midnight.tm_isdst = -1;  // whichever rule holds on that day
    // Widened before the multiplication, which would overflow a 32-bit time_t.
    return static_cast<std::int64_t>(std::mktime(&midnight)) * 1000;
}

TDay DaysAfter(const TDay& day, int count) {
    // Noon, so that a summer-time change never moves the day.
    std::tm noon{};
    noon.tm_year = day.Year - 1900;
    noon.tm_mon = day.Month - 1;
    // The sum may leave the month, as mktime carries it over: 31 January plus 1 is set as 32
    // January and comes back as 1 February, and day 0 as the last day of the month before.
    noon.tm_mday = day.Day + count;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    return DayAt(std::mktime(&noon));
}

std::time_t SystemNow() {
    return std::time(nullptr);
}

TJournalLogic::TJournalLogic(TJournalSkin& skin, std::filesystem::path database, TClock now)
    : Skin(skin), Database(std::move(database)), Now(now) {}

bool TJournalLogic::OpenStore(std::string& whyNot) {
    if (Store && Store->IsOpen()) return true;
    Store.emplace(Database);
    records::TStoreProblem problem;
    if (Store->Open(problem)) return true;
    whyNot = problem.Kind == records::TStoreProblem::TKind::NoFolder
                 ? texts::StoreProblemText(problem)
                 : texts::JournalReadFailure(problem.Detail);
    // With the failed store dropped, the next call starts afresh, so records that have become
    // readable are picked up without a restart.
    Store.reset();
    return false;
}

records::TJobFilter TJournalLogic::StoreFilter(const TJournalFilter& filter) const {
    records::TJobFilter chosen;
    chosen.SinceMs = DayStartMs(filter.From);
    // The midnight that ends the last day: a filter from 10 March to 10 March spans 00:00 on the
    // 10th to 00:00 on the 11th. Stepping by the calendar, not by 24 hours, fits the days of 23 or
    // 25 hours too.
    chosen.UntilMs = DayStartMs(DaysAfter(filter.Until, 1));
    const auto& choices = JournalOutcomeChoices();
    // An index outside the list leaves Outcome unset, the same as 0.
    if (filter.Outcome > 0 && static_cast<std::size_t>(filter.Outcome) < choices.size())
        chosen.Outcome = choices[static_cast<std::size_t>(filter.Outcome)].Outcome;
    return chosen;
}

void TJournalLogic::RefreshToday() {
    std::string whyNot;
    const TDay today = DayAt(Now());
    std::optional<std::map<TJobOutcome, int>> counts;
    if (OpenStore(whyNot)) counts = Store->Count(StoreFilter({today, today, 0}), whyNot);
    if (!counts) {
        Skin.SetTodayCounts(texts::NoTodayCounts());
        return;
    }
    const auto [done, notDone] = DoneAndNot(*counts);
    Skin.SetTodayCounts(texts::TodayCountsText(done, notDone));
}

void TJournalLogic::RunChanged(bool running) {
    Running = running;
    Skin.SetJournalEnabled(!running);
    if (!running) RefreshToday();
}

void TJournalLogic::JournalClicked() {
    if (Running) return;
    const TDay today = DayAt(Now());
    // Both ends count, so going back 29 days makes 30: on 30 March the filter starts at 1 March.
    Filter = {DaysAfter(today, -29), today, 0};
    Skin.ShowJournal(Filter);
    // Reached once the window has closed; midnight may have passed or jobs been recorded while it
    // was open.
    RefreshToday();
}

void TJournalLogic::FilterChanged(const TJournalFilter& filter) {
    Filter = filter;
    std::string problem, whyNot;
    std::optional<std::vector<records::TJob>> jobs;
    std::optional<std::map<TJobOutcome, int>> counts;
    if (OpenStore(problem)) {
        records::TJobFilter chosen = StoreFilter(filter);
        // Counted before the limit is set, so the total covers the whole filter: of 1200 jobs the
        // table gets 1000, and the summary still says 1200.
        counts = Store->Count(chosen, whyNot);
        chosen.Limit = ShownRows;
        if (counts) jobs = Store->Find(chosen, whyNot);
        if (!jobs) problem = texts::JournalReadFailure(whyNot);
    }
    std::vector<std::vector<std::string>> rows;
    if (jobs)
        for (const records::TJob& job : *jobs) rows.push_back(Row(job));
    // Done after a failure too: the empty list clears the rows of the earlier filter.
    Skin.SetJournalRows(rows);
    if (!jobs) {
        Skin.SetJournalSummary(problem);
        return;
    }
    int total = 0;
    // Jobs are looked for only after a successful count, so counts holds a value here.
    for (const auto& [outcome, count] : *counts) total += count;
    Skin.SetJournalSummary(
        texts::JournalSummaryText(rows.size(), total, DoneAndNot(*counts).first));
}

void TJournalLogic::ExportClicked() {
    const std::string file = Skin.AskSaveFile(texts::JournalExportedName());
    if (file.empty()) return;
    std::string problem, whyNot;
    std::optional<std::vector<records::TJob>> jobs;
    if (OpenStore(problem)) {
        // No limit is set, unlike in FilterChanged: of 1200 jobs all go to the file, not just the
        // 1000 shown.
        jobs = Store->Find(StoreFilter(Filter), whyNot);
        if (!jobs) problem = texts::JournalReadFailure(whyNot);
    }
    // The records are read before the file is opened, as opening truncates it: when reading fails,
    // an existing file keeps its contents.
    if (!jobs) {
        Skin.ShowJournalMessage(problem, true);
        return;
    }
    const std::string text =
        records::JobsCsv(*jobs, [](const char* english) { return texts::JournalWord(english); });
    // The u8string makes the path read as UTF-8; Windows would take a plain string in its own code
    // page. Binary mode keeps the line ends as JobsCsv wrote them.
    std::ofstream out(std::filesystem::path(std::u8string(file.begin(), file.end())),
                      std::ios::binary | std::ios::trunc);
    if (!out) {
        Skin.ShowJournalMessage(
            texts::ExportFailure(file, Translate("the file cannot be opened for writing")), true);
        return;
    }
    out << text;
    // Closing writes out what is still buffered, so an error such as a full disk may show only
    // now; the check has to come after it.
    out.close();
    if (!out) {
        Skin.ShowJournalMessage(texts::ExportFailure(file, Translate("writing failed")), true);
        return;
    }
    Skin.ShowJournalMessage(texts::ExportDone(file, jobs->size()), false);
}

}  // namespace nalvik::front
