// What recording costs a run: everything nalvik-flash does for its job record (the recorder made,
// the database opened, the start written, the image's SHA-256, the end written), timed per run
// on a real file in a temporary folder, with an empty database and with one that already holds
// many jobs. Prints the median and the slowest run in milliseconds.
// Usage: nalvik-bench-records [RUNS] [FOLDER]
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "records/DataFolder.h"
#include "records/JobRecorder.h"
#include "records/Sha256.h"

using namespace nalvik::records;
using TClock = std::chrono::steady_clock;

namespace {

double RecordOneRun(const std::filesystem::path& database, const std::vector<std::uint8_t>& image) {
    const auto start = TClock::now();
    TJobRecorder recorder(database, [](const TStoreProblem& problem) {
        std::fprintf(stderr, "cannot record: %s\n", problem.Detail.c_str());
    });
    TJob job = StartingJob();
    job.Command = "program";
    job.FrontEnd = "nalvik-bench-records";
    recorder.Begin(job);
    job.ImageSha256 = Sha256Hex(image.data(), image.size());
    job.Outcome = TJobOutcome::Done;
    job.DurationMs = 60'000;
    recorder.End(job);
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-40s runs %4zu  median %6.2f ms  slowest %6.2f ms\n", what, ms.size(),
                ms[ms.size() / 2], ms.back());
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
    const std::vector<std::uint8_t> image(0x10000, 0xA5);

    std::vector<double> empty;
    for (int i = 0; i < runs; ++i) empty.push_back(RecordOneRun(database, image));
    Report("recording per run, small database", empty);

    // Many jobs added in one transaction, as copies of the last one under new identifiers.
    sqlite3* db = nullptr;
    if (sqlite3_open(PathText(database).c_str(), &db) != SQLITE_OK) return 1;
    const int filled = sqlite3_exec(db, R"(
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
        INSERT INTO jobs SELECT hex(randomblob(16)), started_ms - i * 60000,
            utc_offset_minutes, duration_ms, station, os_user, program_version, front_end,
            adapter_backend, adapter, command, board, version_before, version_after,
            image_board, image_sha256, image_stand_in, factory_outputs, outcome, reason,
            blocks_mended, module_state
        FROM n, (SELECT * FROM jobs LIMIT 1))",
                                    nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (filled != SQLITE_OK) return 1;
    std::vector<double> full;
    for (int i = 0; i < runs; ++i) full.push_back(RecordOneRun(database, image));
    Report("recording per run, 20000 jobs kept", full);
    std::filesystem::remove_all(folder);
    return 0;
}
