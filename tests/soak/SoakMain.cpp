// The long soak: nalvik-soak RUNS [FIRST_SEED] [line]. Runs that many seeded programming runs
// with random faults, one after another (with "line", on a line timed as a real one's), prints
// each run's scenario and outcome and then the table, and exits 1 when any run broke the
// invariant.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/soak/SoakReport.h"

using namespace nalvik::soak;

int main(int argc, char** argv) {
    const bool lineModel = argc == 4 && std::string(argv[3]) == "line";
    if (argc < 2 || argc > 4 || (argc == 4 && !lineModel)) {
        std::fprintf(stderr, "usage: %s RUNS [FIRST_SEED] [line]\n", argv[0]);
        return 2;
    }
    const long runs = std::strtol(argv[1], nullptr, 10);
    const unsigned long long first = argc >= 3 ? std::strtoull(argv[2], nullptr, 10) : 1;
    if (runs <= 0) {
        std::fprintf(stderr, "RUNS must be a positive number\n");
        return 2;
    }
    std::vector<TSoakResult> results;
    for (long i = 0; i < runs; ++i) {
        results.push_back(RunScenario(
            TScenario::FromSeed(first + static_cast<unsigned long long>(i)), lineModel));
        const TSoakResult& r = results.back();
        std::printf("%5.1f s  %-30s  %s\n", r.Seconds, OutcomeName(r.Outcome),
                    r.Scenario.Describe().c_str());
        std::fflush(stdout);
    }
    PrintSoakTable(std::cout, results);
    for (const auto& r : results)
        if (r.Outcome == TOutcome::Broken) return 1;
    return 0;
}
