// The firmware update procedures of the main module: identification, the mode query, and the
// programming run that writes the matching image, reads every block back, and commits only when
// the whole image is in the module. They run on the user-interface thread and talk to the user
// through UpdateView alone. Each takes the run's options and the user's stop as arguments and
// returns what it found.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "messages/BusMessage.h"
#include "update/IntelHex.h"
#include "update/ModuleCommands.h"
#include "update/ProgressScale.h"
#include "update/ProtectedRanges.h"
#include "update/RunOptions.h"
#include "update/RunOutcome.h"
#include "update/RunResults.h"
#include "update/UpdateView.h"

namespace nalvik {

class TModuleLink;

// One answer of the main module to a request.
struct TAnswer {
    std::array<std::uint8_t, MaxDataLen> Data{};
    std::uint8_t Length = 0;  // data bytes the module sent
    bool Resent = false;      // the request had to be sent a second time
    std::uint8_t operator[](std::size_t i) const { return Data[i]; }
};

class TFirmwareUpdate {
public:
    // Seams for tests: the pauses between requests, the time of day in log lines, and the clock
    // of the reads' answer windows with the waits for a quiet line.
    using ProgressFn = std::function<void(std::uint32_t address)>;
    using PauseFn = std::function<void(unsigned milliseconds)>;
    using TimeTextFn = std::function<std::string()>;
    using Clock = std::chrono::steady_clock;
    using NowFn = std::function<Clock::time_point()>;

    TFirmwareUpdate(TModuleLink& link, UpdateView& view);

    bool IdentifyModule();
    TRunOutcome QueryMode();
    // A stop requested through stop is taken at the run's next safe point (before a block).
    TProgramResult ProgramModule(const TRunOptions& options, std::stop_token stop);
    // Identifies the module as a run does, then reads every block a run would write and the
    // information block, and compares them with the image of its board. Writes nothing.
    TVerifyResult VerifyModule(const TRunOptions& options, std::stop_token stop);
    // Identifies the module as a run does, then reads its memory from first to last (both
    // included, at most 0xFFFF) under the verify pass's rules. Writes nothing.
    TReadResult ReadMemory(std::uint32_t first, std::uint32_t last, std::stop_token stop);
    void FinishUpdate();
    void ShowProgress(TPass pass, std::uint32_t address);
    std::uint8_t ImageByte(std::uint32_t address) const;

    // True while a procedure runs; a second start meanwhile is refused.
    bool IsRunning() const { return Running; }

    // 0 until the first successful identification, then the code of a board of update/Boards.h.
    int BoardCode = 0;
    PauseFn Pause;
    TimeTextFn TimeText;
    NowFn Now;
    PauseFn Wait;

    // Bounds where the module could otherwise keep the procedure going for ever.
    static constexpr int UnacceptedAnswersBeforeAsking = 10;
    static constexpr int RewritesPerBlock = 5;
    static constexpr int NotWrittenAnswers = 5;  // per block, and for the marker and the commit
    static constexpr int DoubtfulReads = 5;      // of one block, or of the blocks since a check
    // Requests a walk may make for each block it reads, rereads and checks included, over the
    // whole walk: no check resets it.
    static constexpr std::uint32_t RequestsPerBlock = 4;
    // The verify pass confirms its reads by reading the update marker after this many blocks.
    static constexpr std::uint32_t BlocksBetweenChecks = 128;
    // Whole walks that wrote into the module, before the verify pass gives up; each has the
    // bound of requests of its own.
    static constexpr int WritingWalks = 4;
    // How long after a read's request ended its own answer may still come: an answer nobody
    // took within this time after a read puts that read in doubt.
    // A read is sent at most twice, each send waiting one answer time-out: the first send's own
    // answer may still come until the second's time-out has run out.
    static constexpr std::uint32_t AnswerWindowMs = 2 * module::ShortTimeoutMs;

private:
    friend class TReadWalk;

    // One request to the main module; the answer, or nothing when none came. A closed
    // connection is opened again first, and counts as no answer when that fails.
    std::optional<TAnswer> Request(std::uint8_t cmd, const std::uint8_t* data, std::uint8_t length,
                                   std::uint32_t timeoutMs);
    void Send(std::uint8_t dst, std::uint8_t cmd, std::uint8_t value);
    bool AskConnection();
    // What to tell the person when a request went unanswered: that the adapter itself did not
    // acknowledge it, naming the device, or, when it did, the given text about the module.
    std::string NoAnswerText(const char* moduleText, bool question) const;
    // Records how the procedure ended; false, for the step that ends it to return.
    bool Ends(TRunOutcome outcome) {
        LastOutcome = outcome;
        return false;
    }

    // The steps of a run; each returns false when the run ends there.
    bool RunSteps();
    TRunOutcome AskMode();
    bool MarkUpdateStarted();
    // After a silence or a doubtful answer, before anything more is written: the unit on the bus
    // reads "update begun" and is of the run's board (Marked), or could not be read (Unsure), or
    // the run ended (Ended: the outcome recorded; a unit reading as committed marked first).
    enum class TUnitCheck { Marked, Unsure, Ended };
    TUnitCheck CheckMarkedUnit();
    // A unit that reads as committed though blocks of this run may have gone into it: marked
    // "update begun", so that no unit is left reading as committed over a mixture of two images,
    // and the run fails with what happened and what to do. Returns false.
    bool MarkFoundUnit();
    bool WritePass();
    bool VerifyPass();
    std::optional<TAnswer> WriteBlock(std::uint32_t address, std::uint32_t timeoutMs);
    bool BlockMatches(const TAnswer& answer, std::uint32_t address) const;
    // The image holds the same bytes in the blocks at a and b.
    bool SameImage(std::uint32_t a, std::uint32_t b) const;
    // Steps over the protected range at address unless the run writes factory outputs, and
    // shows where it got to; true when it did.
    bool SkipProtected(std::uint32_t& address, const ProgressFn& progress);
    // The block at address lies in a protected range that this run steps over.
    bool Skips(std::uint32_t address) const {
        return IsProtectedAddress(BoardCode, address) && !Options.FactoryOutputs;
    }
    // What the commit writes at 0xFFC0: the update marker cleared, then the image's bytes.
    std::array<std::uint8_t, 8> CommittedInfoBlock() const;
    // After a request went unanswered and the user was asked: true when the user's OK and an
    // identification of the same board let the run go on, with the update marked again.
    bool ResumeAfterSilence();
    // The opening of every procedure but the mode query: the connection opened afresh, the
    // module identified, and its board held until the procedure ends. No adapter, or a module
    // that a run would refuse, ends the procedure there (false, the outcome recorded).
    bool OpenOnModule();
    // Identification inside a run: the board of the run's first identification must answer.
    bool IdentifySameBoard();
    bool Commit();
    bool RunFailed(TRunOutcome outcome = TRunOutcome::Failed);

    // Reads whose answers surely belong to them (VerifyPass.cpp): blocks from First up to End
    // in 8-byte reads (a shorter last one), each answer checked, doubtful ones read again,
    // and every run of blocks confirmed by a one-byte checkpoint read of the update marker.
    enum class TReadStep {
        Next,       // on to the next block
        Rewritten,  // the block was written again: read it again, and the whole walk after it
        Doubted,    // the unit was not shown marked: back to the last confirmed block
        FromStart,  // read everything again from First
        End,        // the walk ends (the outcome recorded)
    };
    struct TReadBack {
        std::uint32_t First = 0;
        std::uint32_t End = 0;
        bool SkipsProtected = false;  // the protected ranges, unless factory outputs
        ProgressFn Progress;
        std::function<bool()> Fail;  // the answers cannot be trusted; returns false
        // When given, the marker must read "update begun": called when it does not; returns false.
        std::function<bool()> MarkerLost;
        std::function<void(std::uint32_t start)> OnRestart;  // blocks from start are read again
        std::function<TReadStep()> OnSilence;                // a read went unanswered
        // An answer was doubtful (sent twice, of another read, or one nobody asked for): the unit
        // on the bus may have changed without a silence.
        std::function<void()> OnDoubt;
        std::function<TReadStep(std::uint32_t address, const TAnswer& answer)> OnBlock;
        // Blocks read twice, the answers to agree: those for which a copy of the answer to the
        // read before (at previous, if any) could stand in unnoticed if their own were lost.
        std::function<bool(std::uint32_t address, std::optional<std::uint32_t> previous)> ReadTwice;
    };
    bool ReadBack(const TReadBack& walk);
    // One read whose answer is surely the module's own: made after the line has fallen quiet,
    // and counted only when no answer nobody took came within a whole answer window after it.
    enum class TSettled { Read, Unanswered, Doubtful };
    TSettled ReadSettled(std::uint32_t address, std::uint8_t length, TAnswer& answer);
    // The update marker reads "update begun" (0xFF), or the information block reads what the
    // commit wrote; read back, not taken from the write's answer.
    enum class TStored { Yes, No, Unanswered };
    TStored InfoBlockReads(const std::uint8_t* expected, std::uint8_t length);
    // A read-only walk's answer to silence: the user's OK and an identification of the same
    // board read the same block again.
    TReadStep AskAndIdentify();
    // Runs the steps of a procedure (a run, or one that only reads) with its options and stop:
    // refused while another runs (None), the progress text cleared; its outcome (Completed when
    // the steps return true).
    TRunOutcome RunProcedure(const TRunOptions& options, std::stop_token stop,
                             const std::function<bool()>& steps);
    bool StopRequested() const { return Stop.stop_requested(); }
    bool CheckModule();
    // The differing blocks of the verify that ran, merged into ranges.
    std::vector<TAddressRange> DifferingRanges() const;
    bool ReadModule(std::uint32_t first, std::uint32_t last);

    enum class TReadCheck { Clean, Doubtful, Stray };
    enum class TMarkerCheck { Confirmed, Doubtful, Unanswered, NotMarked };
    TReadCheck CheckRead(const TAnswer& answer, std::uint8_t length) const;
    // Waits until a whole answer time-out passes without an answer of cmd that nobody took
    // (bounded).
    void LetLineFallQuiet(std::uint8_t cmd);
    // The same for read answers; true when any read answer nobody took came since the last look.
    bool ReadsFallQuiet();
    std::uint32_t StrayAnswers(std::uint8_t cmd) const;
    void WaitUntil(Clock::time_point when);
    TMarkerCheck CheckMarker();

    std::string Stamped(const std::string& text) const { return text + TimeText(); }

    TModuleLink& Link;
    UpdateView& View;
    bool Running = false;
    TRunOptions Options;  // of the procedure that runs
    std::stop_token Stop;
    TRunOutcome LastOutcome = TRunOutcome::None;  // of the procedure that runs, once it ends
    bool Marked = false;           // this run has seen the module read "update begun"
    int HeldBoard = 0;             // the board of this run, from its first identification
    int Questions = 0;             // connection questions asked, for seeing that one came
    std::uint32_t ReadStrays = 0;  // unclaimed read answers when the verify pass last looked
    std::map<std::uint32_t, std::uint32_t> Differing;  // first to last address of each block
    std::vector<std::uint8_t> MemoryBytes;             // of the read that runs
    // What the procedure that runs learnt for its result: the version its first identification
    // reported, the version its commit read back, and the blocks its verify pass wrote again.
    std::optional<TFirmwareVersion> VersionBefore;
    std::optional<TFirmwareVersion> VersionAfter;
    std::set<std::uint32_t> Mended;
    TProgressScale Progress;  // of the programming run
};

// The percentage of a progress position, one decimal with the locale's separator: "50,0%".
std::string FormatPercent(int position, int maximum, const std::string& decimalSeparator);

}  // namespace nalvik
