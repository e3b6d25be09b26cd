// One seeded run against the simulator with random faults (a programming run, or a verify or a
// read of a programmed module), and the check of what it leaves behind or reports. The seed chooses
// the faults; the run itself also depends on thread timing, so a seed names a scenario rather than
// an exact replay.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace nalvik::soak {

enum class TFault {
    BytesDropped,         // a burst of noise on the line: bytes lost...
    BytesCorrupted,       // ...and bytes with a flipped bit, both directions
    LateAnswer,           // the module answers up to 300 ms late
    SilentRequest,        // the module stays silent for a run of requests
    Unplug,               // the adapter's cable is pulled at a random request and put back later
    WrongByte,            // the flash stores a wrong byte (once, or at one block for good)
    CommitUnanswered,     // the module never answers (nor carries out) the commit
    AnswersTwice,         // the adapter delivers every answer twice for a run of requests
    ShortAnswer,          // a read answered with half its bytes
    HollowFrame,          // a read answered by a frame that claims 8 data bytes and carries none
    NotWritten,           // a write (marker, block, commit) answered "not written"
    UnitSwapped,          // at a question another unit takes the bus, of either board
    LateCopy,             // a copy of an answer comes 5 to 300 ms after it
    NotStored,            // a write (marker, block, commit) answered "written" and not carried out
    ForeignAnswer,        // another node sends the PC an answer to a read
    Brownout,             // a write cut off by a restart in its row's erase, the row left erased
    UnitSwappedSilently,  // another unit, of either board, takes the bus in a silence
};
constexpr int FaultKinds = 17;
const char* FaultName(TFault fault);

enum class TOutcome {
    Programmed,  // "Программирование закончено", image in flash, marker 0x00
    FailedMarkerSet,   // ended without that line, marker left 0xFF
    WroteNothing,      // ended without a write carried out in the unit on the bus
    CommitAnswerLost,  // the module committed the right image, its answers were lost
    Verified,          // verify reported, truly: a match only when every block matches
    ReadWhole,         // read kept its bytes, every one the module's
    ReportedNothing,   // verify or read ended without a report
    Broken,            // the invariant does not hold: see TSoakResult::Problem
};
constexpr int OutcomeKinds = 8;

enum class TProcedure { Program, Verify, Read };
const char* OutcomeName(TOutcome outcome);

// The faults of one run, chosen from its seed. A request index counts the requests that reach
// the module; 0 means the fault is not part of the run.
struct TScenario {
    std::uint64_t Seed = 0;
    std::uint8_t Board = 0x17;
    bool FactoryOutputs = false;
    int OkAnswers = 3;  // the user answers OK this often, then Cancel

    std::uint32_t NoiseAt = 0, NoiseRequests = 0;
    double DropRate = 0, CorruptRate = 0;  // at most 1 in 200 each
    double LateChance = 0;                 // per request
    std::uint32_t SilentAt = 0, SilentRequests = 0;
    std::uint32_t UnplugAt = 0;
    int ReplugAfterPauses = 0;     // or at the next question, whichever comes first
    double WrongByteChance = 0;    // per first write of a block
    std::uint32_t StuckBlock = 0;  // a block that never takes its image; 0: none
    bool CommitUnanswered = false;
    std::uint32_t TwiceAt = 0, TwiceRequests = 0;
    double ShortChance = 0, HollowChance = 0;    // per read
    double NotWrittenChance = 0;                 // per write
    double SwapChance = 0;                       // per question
    TProcedure Procedure = TProcedure::Program;  // verify and read start from a programmed unit
    double CopyChance = 0;                       // per request
    double NotStoredChance = 0;                  // per write
    double ForeignChance = 0;                    // per request
    std::uint32_t ChangedBlock = 0;              // verify: a block of the unit changed; 0: none
    std::uint32_t RowSize = 64;                  // the module's erase unit
    double BrownoutChance = 0;                   // per write
    std::uint32_t SwapAt = 0;                    // the request at which another unit takes over
    int SwapSilenceMs = 0;                       // after this silence

    static TScenario FromSeed(std::uint64_t seed);
    std::string Describe() const;
};

struct TSoakResult {
    TScenario Scenario;
    TOutcome Outcome = TOutcome::Broken;
    std::array<std::uint64_t, FaultKinds> Fired{};  // times each fault struck
    std::string Problem;                            // empty when the invariant holds
    int Questions = 0;
    double Seconds = 0;
};

// What a programming run left behind and reported, as the judgement of the run needs it.
struct TProgramRunFacts {
    const std::array<std::uint8_t, 0x10000>& Before;  // the module's flash before the run
    const std::array<std::uint8_t, 0x10000>& After;   // and after it
    int Board = 0;
    bool FactoryOutputs = false;
    bool ReportedDone = false;  // the log holds "Программирование закончено"
    std::uint32_t WritesDone = 0;  // writes carried out in the module
    int Commits = 0;               // commits carried out
    std::string CommitProblem;     // a commit carried out over a wrong image, or empty
    // Rows that restarts of the module left erased (the module's erase unit): what they held of
    // the configuration areas is beyond any program.
    std::vector<std::uint16_t> ErasedRows = {};
    std::uint32_t RowSize = 64;
};

// How a programming run ended: Programmed, FailedMarkerSet, WroteNothing, CommitAnswerLost, or
// Broken with the problem said.
TOutcome JudgeProgramRun(const TProgramRunFacts& facts, std::string& problem);

// Runs one run through the real adapter connection and its threads. A run that
// takes longer than its limit is a hang: the process stops with the seed on stderr.
// With lineModel the line is timed as a real one's (115200 baud), and a run takes a minute or
// more: one whose module keeps restarting walks the image again after each walk that rewrote
// (up to four, about half a minute each), about 270 s in all, so its limit is longer.
constexpr int RunLimitSeconds = 300;
constexpr int LineRunLimitSeconds = 900;
TSoakResult RunScenario(const TScenario& scenario, bool lineModel = false);

}  // namespace nalvik::soak
