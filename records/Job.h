// One job: a command of a front end that reached a module, as the job records keep it. Written
// when the job starts (outcome Running) and again when it ends; a job still Running when no
// program holds it any more was cut short by a crash or a power cut and reads Interrupted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nalvik::records {

enum class TJobOutcome { Running, Done, Stopped, Failed, Refused, Interrupted };

// What the job left the module in.
enum class TModuleState { Untouched, UpdateBegun, Committed, Unknown };

struct TJob {
    std::string Id;                          // 32 hex digits, chosen at random when the job starts
    std::int64_t StartedMs = 0;              // UTC, milliseconds since 1970
    int UtcOffsetMinutes = 0;                // the station's offset from UTC when the job started
    std::optional<std::int64_t> DurationMs;  // set when the job ends
    std::string Station;                     // the computer's name
    std::string User;                        // the operating-system user
    std::string ProgramVersion;
    std::string FrontEnd;        // "nalvik-flash", "nalvik-programmer"
    std::string AdapterBackend;  // "sim", "tty", "ftdi"
    std::string Adapter;         // serial number or port; empty where none was named
    std::string Command;         // "query", "program", "verify", "read"
    std::string Board;           // "V14", from the identification; empty when not learnt
    std::string VersionBefore;   // "05.2A" from the identification or the query's version line
    std::string VersionAfter;    // a committed run's: its information block as read back
    std::string ImageBoard;      // the image the job wrote or compared with; empty: none
    std::string ImageSha256;     // of the bytes a whole run writes (BytesARunWrites), 64 hex
    bool ImageStandIn = false;
    bool FactoryOutputs = false;
    TJobOutcome Outcome = TJobOutcome::Running;
    std::string Reason;               // as it was shown to the person
    std::optional<int> BlocksMended;  // a programming run's blocks written again after a read-back
    TModuleState ModuleState = TModuleState::Unknown;
};

// The names the records keep and the command line prints: "running", "done", "stopped",
// "failed", "refused", "interrupted"; "untouched", "update begun", "committed", "unknown".
const char* OutcomeName(TJobOutcome outcome);
const char* ModuleStateName(TModuleState state);
std::optional<TJobOutcome> OutcomeNamed(const std::string& name);
std::optional<TModuleState> ModuleStateNamed(const std::string& name);

// A new job's identifier: 128 random bits in hex, unique across stations without asking any.
std::string NewJobId();

}  // namespace nalvik::records
