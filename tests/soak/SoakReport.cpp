/*
 * Turns the results of a soak into a text table: the run times, a row for each kind of fault, the
 * questions asked, a row for each outcome, and last the scenario and problem of every broken run.
 * Row formats the lines of fixed width, and Finished tells which runs reached their goal in spite
 * of a fault.
 */
#include "tests/soak/SoakReport.h"

#include <algorithm>
#include <cstdio>

namespace nalvik::soak {

namespace {

// The run did what it was asked: programmed the module, or reported what verify or read found.
bool Finished(const TSoakResult& r) {
    return r.Outcome == TOutcome::Programmed || r.Outcome == TOutcome::Verified ||
           r.Outcome == TOutcome::ReadWhole;
}

// A line longer than 159 characters is cut off; the values must fit the format as they do for
// printf.
std::string Row(const char* format, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

void PrintSoakTable(std::ostream& out, const std::vector<TSoakResult>& results) {
    double total = 0, longest = 0;
    for (const auto& r : results) {
        total += r.Seconds;
        longest = std::max(longest, r.Seconds);
    }
    out << Row("soak: %zu runs, %.1f s in all, longest run %.1f s\n", results.size(), total,
               longest);
    out << Row("%-32s %6s %10s %9s\n", "fault", "runs", "times", "finished");
    for (int k = 0; k < FaultKinds; ++k) {
        int runs = 0, finished = 0;
        std::uint64_t times = 0;
        // A run counts in the row of every fault that struck it, so the rows can add up to more
        // than the number of runs. Three strikes in one run add 1 to runs and 3 to times.
        for (const auto& r : results) {
            runs += r.Fired[k] > 0;
            finished += r.Fired[k] > 0 && Finished(r);
            times += r.Fired[k];
        }
        out << Row("%-32s %6d %10llu %9d\n", FaultName(static_cast<TFault>(k)), runs,
                   static_cast<unsigned long long>(times), finished);
    }
    int questions = 0;
    for (const auto& r : results) questions += r.Questions;
    out << Row("%-32s %6s %10d\n", "questions to the user", "", questions);
    out << Row("%-32s %6s\n", "outcome", "runs");
    for (int k = 0; k < OutcomeKinds; ++k) {
        const auto outcome = static_cast<TOutcome>(k);
        const auto runs = std::count_if(results.begin(), results.end(),
                                        [&](const TSoakResult& r) { return r.Outcome == outcome; });
        out << Row("%-32s %6ld\n", OutcomeName(outcome), static_cast<long>(runs));
    }
    // Goes straight to the stream, as a scenario's description can be longer than Row's buffer.
    for (const auto& r : results)
        if (r.Outcome == TOutcome::Broken)
            out << "  " << r.Scenario.Describe() << ": " << r.Problem << "\n";
}

}  // namespace nalvik::soak
