// A short seeded soak in every test run: a few whole programming runs, verifies and reads with
// random faults, each of which must end cleanly (see SoakScenario.h); scripts/soak runs the long
// one.
#include <gtest/gtest.h>

#include <iostream>

#include "tests/soak/SoakReport.h"

using namespace nalvik::soak;

TEST(Soak, SeededRunsWithFaultsKeepThePromise) {
    // Seeds chosen so that between them every kind of fault strikes, in programming runs, in
    // verifies (6, 186) and in reads (42, 58, 111, 140).
    const std::uint64_t seeds[] = {224, 35, 32, 111, 42, 58, 34, 6, 176, 140, 186};
    std::vector<TSoakResult> results;
    for (const auto seed : seeds) {
        results.push_back(RunScenario(TScenario::FromSeed(seed)));
        const TSoakResult& r = results.back();
        EXPECT_NE(r.Outcome, TOutcome::Broken) << r.Scenario.Describe() << ": " << r.Problem;
    }
    PrintSoakTable(std::cout, results);
    for (int k = 0; k < FaultKinds; ++k) {
        bool struck = false;
        for (const auto& r : results) struck = struck || r.Fired[k] > 0;
        EXPECT_TRUE(struck) << FaultName(static_cast<TFault>(k)) << " never struck";
    }
}
