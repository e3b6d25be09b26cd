// What recording costs a run: everything nalvik-flash does for its job record (the running lock
// taken, the database opened, the start written, the image's SHA-256, the end written, the
// database closed), timed per run on a real file in a temporary folder, with an empty database
// and with one that already holds many jobs. Prints the median and the slowest run in
// milliseconds, and the same for each step, to show where the time goes; the window programs
// keep their database open, so a run of theirs costs only the start and the end.
// Usage: nalvik-bench-records [RUNS] [FOLDER]
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "records/DataFolder.h"
#include "records/JobRecorder.h"
#include "records/JobRow.h"
#include "records/RunningLock.h"
#include "records/Sha256.h"

using namespace nalvik::records;
using TClock = std::chrono::steady_clock;

namespace {

// The steps of one job's recording, in the recorder's order.
constexpr std::array<const char*, 5> Steps = {"lock taken", "database opened", "start written",
                                              "end written", "closed"};
using TStepTimes = std::array<std::vector<double>, Steps.size()>;

// One run's recording as TJobRecorder does it, step by step; its whole time.
double RecordOneRun(const std::filesystem::path& database, const std::vector<std::uint8_t>& image,
                    TStepTimes& steps) {
    const auto start = TClock::now();
    auto last = start;
    std::size_t step = 0;
    const auto lap = [&] {
        const auto now = TClock::now();
        steps[step++].push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    };
    {
        TJob job = StartingJob();
        job.Command = "program";
        job.FrontEnd = "nalvik-bench-records";
        TJobStore store(database);
        std::optional<TRunningLock> lock;
        lock.emplace(store.LockFolder(), job.Id);
        lap();
        TStoreProblem problem;
        if (!store.Open(problem)) std::fprintf(stderr, "cannot open: %s\n", problem.Detail.c_str());
        lap();
        std::string whyNot;
        if (!store.Write(job, whyNot)) std::fprintf(stderr, "cannot write: %s\n", whyNot.c_str());
        lap();
        job.ImageSha256 = Sha256Hex(image.data(), image.size());
        job.Outcome = TJobOutcome::Done;
        job.DurationMs = 60'000;
        if (!store.Write(job, whyNot)) std::fprintf(stderr, "cannot write: %s\n", whyNot.c_str());
        lap();
        lock.reset();
    }
    lap();
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

void Report(const std::string& what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-40s runs %4zu  median %6.2f ms  slowest %6.2f ms\n", what.c_str(), ms.size(),
                ms[ms.size() / 2], ms.back());
}

void Measure(const char* what, int runs, const std::filesystem::path& database,
             const std::vector<std::uint8_t>& image) {
    TStepTimes steps;
    std::vector<double> whole;
    for (int i = 0; i < runs; ++i) whole.push_back(RecordOneRun(database, image, steps));
    Report(std::string("recording per run, ") + what, whole);
    for (std::size_t i = 0; i < Steps.size(); ++i) Report(std::string("  ") + Steps[i], steps[i]);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const std::filesystem::path folder =
        argc > 2 ? std::filesystem::path(argv[2])
                 : std::filesystem::temp_directory_path() / "nalvik-bench-records";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path database = folder / "jobs.sqlite";
    const std::vector<std::uint8_t> image(59'848, 0xA5);  // as many bytes as a run writes

    Measure("small database", runs, database, image);

    // Many jobs added in one transaction, as copies of the last one under new identifiers.
    sqlite3* db = nullptr;
    if (sqlite3_open(PathText(database).c_str(), &db) != SQLITE_OK) return 1;
    const std::string columns = JobColumns;
    const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO jobs (" +
        columns + ") SELECT hex(randomblob(16)), started_ms - i * 60000" +
        columns.substr(columns.find(", utc_offset_minutes")) +
        " FROM n, (SELECT * FROM jobs LIMIT 1)";
    char* error = nullptr;
    const int filled = sqlite3_exec(db, fill.c_str(), nullptr, nullptr, &error);
    if (filled != SQLITE_OK) std::fprintf(stderr, "cannot fill: %s\n", error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    if (filled != SQLITE_OK) return 1;
    Measure("20000 jobs kept", runs, database, image);
    std::filesystem::remove_all(folder);
    return 0;
}
