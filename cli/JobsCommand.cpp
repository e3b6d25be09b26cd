/*
 * Answers questions about recorded jobs, from this station's database or from the shared server,
 * and can prepare that server for use. RunJobs turns the arguments into a filter, settles which
 * source is meant and prints the formatted result on stdout. Reasons for failure go out as notes
 * through the view, so stdout carries nothing but the answer. Wrong arguments end with ExitUsage,
 * and a source that cannot be used ends with ExitNotCompleted.
 */
#include "cli/JobsCommand.h"

#include <cstdio>
#include <ctime>
#include <optional>

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/JobTexts.h"
#include "records/DataFolder.h"
#include "records/JobStore.h"
#include "records/ServerLink.h"
#include "records/System.h"
#include "texts/Translation.h"

namespace nalvik::cli {

namespace {

// A local date, with a time or without ("today" too), as milliseconds since 1970; a date alone
// given as the end takes in that whole day.
std::optional<std::int64_t> LocalTime(const std::string& text, bool end) {
    // All fields start at zero, so a date without a time means midnight at its start.
    std::tm when{};
    const std::time_t now = std::time(nullptr);
    int fields = 0;
    if (text == "today") {
        when = records::LocalCalendar(now);
        when.tm_hour = when.tm_min = when.tm_sec = 0;
        fields = 3;
    } else {
        // rest catches a character after the minutes: "2026-12-17 08:30x" converts six fields and
        // is refused, as is "2026-12-17 08" with four. Only three (a date) or five (date and time)
        // pass.
        char rest = 0;
        fields = std::sscanf(text.c_str(), "%4d-%2d-%2d%*[ T]%2d:%2d%c", &when.tm_year,
                             &when.tm_mon, &when.tm_mday, &when.tm_hour, &when.tm_min, &rest);
        if (fields != 3 && fields != 5) return std::nullopt;
        // std::tm counts years from 1900 and months from 0, so 2026-12 becomes 126 and 11.
        when.tm_year -= 1900;
        when.tm_mon -= 1;
    }
    if (when.tm_mon < 0 || when.tm_mon > 11 || when.tm_mday < 1 || when.tm_mday > 31 ||
        when.tm_hour > 23 || when.tm_min > 59)
        return std::nullopt;
    // The end moves to the next midnight. This comes after the range check because the day may now
    // be 32: mktime turns 2026-12-32 into 2027-01-01.
    if (fields == 3 && end) when.tm_mday += 1;
    // A negative value lets mktime find out whether summer time applies on that date; the zero
    // from the initialisation would claim that it does not.
    when.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&when);
    if (seconds == -1) return std::nullopt;
    return static_cast<std::int64_t>(seconds) * 1000;
}

void Print(const std::string& text) {
    WriteText(stdout, text);
}

// Does one thing per call, with InitServer going before Counts and Counts before the list. Each
// branch returns on success, and a failure in any of them falls through to the common note at the
// end with the reason in whyNot.
int RunServerJobs(const TJobsArgs& args, const records::TJobFilter& filter,
                  const std::string& server, TConsoleView& view) {
    records::TServerLink link(server);
    std::string whyNot;
    if (args.InitServer) {
        if (link.InitSchema(whyNot)) {
            view.Note("nalvik-flash: " + Tr("the records server is ready"));
            return ExitCompleted;
        }
    } else if (args.Counts) {
        if (const auto counts = link.Count(filter, whyNot)) {
            Print(FormatCounts(*counts, args.Format));
            return ExitCompleted;
        }
    } else if (const auto jobs = link.Find(filter, whyNot)) {
        Print(FormatJobs(*jobs, args.Format));
        return ExitCompleted;
    }
    view.Note("nalvik-flash: " + Tr("the records server cannot be used: {1}", {whyNot}));
    return ExitNotCompleted;
}

}  // namespace

int RunJobs(const TJobsArgs& args, TConsoleView& view) {
    records::TJobFilter filter;
    // Both bounds are read alike except for the end flag, so the same date given for both covers
    // that whole day. An empty text leaves its bound unset.
    for (auto [text, bound, end] : {std::tuple{&args.Since, &filter.SinceMs, false},
                                    std::tuple{&args.Until, &filter.UntilMs, true}}) {
        if (text->empty()) continue;
        *bound = LocalTime(*text, end);
        if (!*bound) {
            view.Note("nalvik-flash: " + Tr("'{1}' is not a date: give 2026-12-17, 2026-12-17 "
                                            "08:30 or today",
                                            {*text}));
            return ExitUsage;
        }
    }
    filter.Board = args.Board;
    filter.Version = args.Version;
    filter.Adapter = args.Adapter;
    filter.Station = args.Station;
    // Left unset when no outcome was given, so that the filter does not ask for a particular one.
    if (!args.Outcome.empty()) filter.Outcome = records::OutcomeNamed(args.Outcome);
    filter.Limit = args.Limit;

    const std::string server =
        args.RecordsServer.empty() ? records::ServerFromSettings() : args.RecordsServer;
    // A missing server name is the caller's mistake and is checked before the build's lack of a
    // client, which no argument can cure; hence the different exit statuses.
    if ((args.Server || args.InitServer) && server.empty()) {
        view.Note("nalvik-flash: " + Tr("no records server is named: give --records-server or a "
                                        "line \"server = ...\" in {1}",
                                        {records::PathText(records::RecordsSettingsFile())}));
        return ExitUsage;
    }
    if ((args.InitServer || args.Server) && !records::ServerClientBuilt()) {
        view.Note("nalvik-flash: " + NoServerClientText());
        return ExitNotCompleted;
    }
    if (args.InitServer || args.Server) return RunServerJobs(args, filter, server, view);

    records::TJobStore store(records::StationDatabase());
    records::TStoreProblem problem;
    if (!store.Open(problem)) {
        view.Note("nalvik-flash: " + (problem.Kind == records::TStoreProblem::TKind::NoFolder
                                          ? StoreProblemText(problem)
                                          : Tr("cannot read the job records {1}: {2}",
                                               {problem.Path, problem.Detail})));
        return ExitNotCompleted;
    }
    // Open succeeded although the damaged records were set aside, so the person is told and the
    // query goes on with the newly begun ones.
    if (problem.Kind == records::TStoreProblem::TKind::SetAside)
        view.Note("nalvik-flash: " + StoreProblemText(problem));
    std::string whyNot;
    std::string text;
    if (args.Counts) {
        const auto counts = store.Count(filter, whyNot);
        if (counts) text = FormatCounts(*counts, args.Format);
    } else {
        const auto jobs = store.Find(filter, whyNot);
        if (jobs) text = FormatJobs(*jobs, args.Format);
    }
    // The reason, not an empty text, marks the failure: a query that finds no jobs is a success
    // and still prints its heading or empty array. Count and Find must therefore leave whyNot
    // empty when they succeed.
    if (!whyNot.empty()) {
        view.Note("nalvik-flash: " + Tr("cannot read the job records {1}: {2}",
                                        {records::PathText(records::StationDatabase()), whyNot}));
        return ExitNotCompleted;
    }
    Print(text);
    return ExitCompleted;
}

}  // namespace nalvik::cli
