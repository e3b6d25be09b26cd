/*
 * Draws a run's settings and faults from a seed, plays the run through TFirmwareUpdate against a
 * simulated world, and judges its end by the module's flash and the counters kept on the way, not
 * by the procedure's word alone. RunScenario sets a watchdog and builds a TSoakRun, whose
 * constructor installs hooks in the simulated module and the view. While the procedure runs, the
 * hooks inject the faults and keep TRunState. Once the adapter is gone, Judge passes programming
 * runs to JudgeProgramRun and the rest to JudgeReadOnly.
 */
#include "tests/soak/SoakScenario.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "link/Adapter.h"
#include "link/AdapterDescription.h"
#include "sim/SimWorld.h"
#include "tests/support/BoardCodes.h"
#include "tests/support/MessageBuilder.h"
#include "tests/support/RecordingView.h"
#include "update/FirmwareImages.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/ProtectedRanges.h"
#include "update/UpdateTexts.h"

namespace nalvik::soak {

using namespace module;
using Clock = std::chrono::steady_clock;

// The names stand in the order of the enum's values, which index them. One name too many does not
// compile, but one too few leaves a null pointer at the end; the same holds for OutcomeName.
const char* FaultName(TFault fault) {
    static constexpr const char* Names[FaultKinds] = {
        "line noise: bytes dropped", "line noise: bytes corrupted", "late answers",
        "silent module: requests",   "unplug and replug",           "wrong byte stored",
        "commit never answered",     "adapter: answers twice",      "short read answers",
        "hollow read answers",       "writes not written",          "unit swapped at a question",
        "late copies of answers",    "writes not stored",           "another node's read answers",
        "restart in a row's erase",  "unit swapped in a silence"};
    return Names[static_cast<int>(fault)];
}

const char* OutcomeName(TOutcome outcome) {
    static constexpr const char* Names[OutcomeKinds] = {
        "programmed, marker 0x00",     "ended early, marker 0xFF", "ended, unit never written",
        "committed, its answers lost", "verify reported truly",    "read: every byte the module's",
        "verify or read: no report",   "INVARIANT BROKEN"};
    return Names[static_cast<int>(outcome)];
}

namespace {

constexpr std::uint32_t RequestsOfARun = 15000;  // about as many as a whole run sends

bool IsMarkerWrite(const TLanMsg& m, std::uint8_t length, std::uint8_t marker) {
    return m.Cmd == CmdMemoryWrite && m.DataLen == length && m.Data[0] == 0xC0 &&
           m.Data[1] == 0xFF && m.Data[2] == marker;
}
bool IsCommit(const TLanMsg& m) {
    return IsMarkerWrite(m, 10, 0x00);
}

// Tells whether the procedure is meant to write this address: inside the half-open range of the
// passes, and not protected unless the run includes the factory outputs.
bool InPasses(int board, std::uint32_t address, bool factoryOutputs) {
    return address >= FirstAddress && address < EndAddress &&
           (factoryOutputs || !IsProtectedAddress(board, address));
}

// The first address in the passes where flash differs from the board's image, or 0.
std::uint32_t FirstDifference(const std::array<std::uint8_t, 0x10000>& flash, int board,
                              bool factoryOutputs) {
    // The 0 returned for "no difference" is unambiguous only as long as FirstAddress is above 0.
    for (std::uint32_t a = FirstAddress; a < EndAddress; ++a)
        if (InPasses(board, a, factoryOutputs) && flash[a] != ImageByte(board, a)) return a;
    return 0;
}
std::uint32_t FirstDifference(const sim::TSimMainModule& module, bool factoryOutputs) {
    return FirstDifference(module.Flash, module.Identity.Board, factoryOutputs);
}

// Stops the process with a message when a run does not end in time: a hang is a failure that
// nothing else would report.
class TWatchdog {
public:
    TWatchdog(std::uint64_t seed, std::chrono::seconds limit)
        : Thread([this, seed, limit] {
              std::unique_lock lock(Lock);
              // The predicate covers a run that ends before this thread starts to wait, and
              // wake-ups without cause; only a real timeout reaches the abort, which ends the
              // whole soak and not just this run.
              if (Wake.wait_for(lock, limit, [this] { return Done; })) return;
              std::fprintf(stderr, "soak: the run of seed %llu did not end within %lld s\n",
                           static_cast<unsigned long long>(seed),
                           static_cast<long long>(limit.count()));
              std::abort();
          }) {}
    ~TWatchdog() {
        {
            // Done is set under the lock, or the thread could test it, miss the notification and
            // sleep on until the limit, with the join below waiting for it.
            std::lock_guard guard(Lock);
            Done = true;
        }
        Wake.notify_all();
        Thread.join();
    }

private:
    std::mutex Lock;
    std::condition_variable Wake;
    bool Done = false;
    // Declared last, because the thread uses the three members above as soon as it is constructed.
    std::thread Thread;
};

// What the fault hooks keep during a run; touched only with the world locked.
struct TRunState {
    explicit TRunState(std::uint64_t seed) : Random(seed) {}
    std::mt19937_64 Random;
    std::uint32_t Requests = 0;
    std::uint32_t SilentLeft = 0;
    bool Unplugged = false;
    int PausesSinceUnplug = 0;
    std::uint32_t WritesDone = 0;  // writes carried out in the unit now on the bus
    bool Swapped = false;          // another unit took the bus; its flash not yet seen
    int Commits = 0;
    std::string CommitProblem;
    std::array<std::uint64_t, FaultKinds> Fired{};

    void Count(TFault fault) { ++Fired[static_cast<int>(fault)]; }
    // A fault that is switched off (p is 0) draws no number, so it leaves the random sequence of
    // the others as it is.
    bool Chance(double p) { return p > 0 && std::uniform_real_distribution<>(0, 1)(Random) < p; }
};

// The user: answers OK as often as the scenario allows, plugging the adapter back in first if
// it is out, then Cancel.
class TSoakView : public test::TRecordingView {
public:
    TSoakView(sim::TSimWorld& world, TRunState& state, int okAnswers)
        : World(world), State(state), OkLeft(okAnswers) {}

    // The question is recorded and OnAsk runs even when the answer will be Cancel, so a unit can
    // be swapped at that question too. With two OK answers, the third question and all later ones
    // get Cancel.
    bool AskOkCancel(const std::string& text) override {
        Questions.push_back(text);
        if (OnAsk) OnAsk(text);
        if (OkLeft == 0) return false;
        --OkLeft;
        Replug();
        return true;
    }
    void Replug() {
        // Testing and clearing Unplugged under one lock makes a second call harmless; both the
        // answer to a question and the end of a pause come here.
        World.Locked([this](sim::TSimWorld& w) {
            if (!State.Unplugged) return;
            w.Replug();
            State.Unplugged = false;
        });
    }

private:
    sim::TSimWorld& World;
    TRunState& State;
    int OkLeft;
};

// One run from start to verdict. The order of the members matters: World is built from Scenario,
// and View keeps references to World and State, so it has to come after them.
class TSoakRun {
public:
    TSoakRun(const TScenario& scenario, bool lineModel)
        : Scenario(scenario),
          World(Options(scenario, lineModel)),
          State(scenario.Seed * 7919 + 1),  // numbers of its own, apart from the line's
          View(World, State, scenario.OkAnswers) {
        World.Locked([this](sim::TSimWorld& w) {
            w.MainModule.OnRequest = [this, &w](const TLanMsg& m) { return OnRequest(w, m); };
            w.MainModule.CorruptWrite = [this](std::uint16_t address, bool first) {
                return CorruptWrite(address, first);
            };
            // Verify and read need a module that already holds firmware; a programming run starts
            // from the simulated module as it comes.
            if (Scenario.Procedure != TProcedure::Program)
                w.MainModule.HoldFirmware(Scenario.Board == BoardV14 ? ImageV14 : ImageV17);
            if (Scenario.ChangedBlock != 0) w.MainModule.ChangeBlock(Scenario.ChangedBlock);
            // Taken after the firmware and the changed block are in place, so that Before is what
            // the run really starts from.
            Before = w.MainModule.Flash;
        });
        View.OnAsk = [this](const std::string&) { MaybeSwapUnit(); };
    }

    TSoakResult Run() {
        const auto start = Clock::now();
        {
            TAdapter adapter(World.Opener());
            adapter.SetDeviceDescription(AdapterDescription);
            adapter.Connect();
            TFirmwareUpdate update(adapter, View);
            update.TimeText = [] { return std::string("12:00:00"); };
            // Pauses take no time here: the length is ignored, and each pause only moves the count
            // towards plugging the adapter back in.
            update.Pause = [this](unsigned) { AfterPause(); };
            const TRunOptions options{.FactoryOutputs = Scenario.FactoryOutputs};
            switch (Scenario.Procedure) {
                case TProcedure::Program:
                    Outcome = update.ProgramModule(options, {}).Outcome;
                    break;
                case TProcedure::Verify: {
                    TVerifyResult verified = update.VerifyModule(options, {});
                    Outcome = verified.Outcome;
                    Differences = std::move(verified.Differences);
                    break;
                }
                case TProcedure::Read: {
                    TReadResult read = update.ReadMemory(ReadFirst, 0xFFFF, {});
                    Outcome = read.Outcome;
                    Memory = std::move(read.Bytes);
                    break;
                }
            }
        }  // the adapter's threads end here: a hang in closing counts too
        // Judged only after the adapter is destroyed, so that no request can still be changing the
        // flash or the counters.
        TSoakResult result = Judge();
        result.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return result;
    }

private:
    // Static, because it runs in the constructor's initializer list, before most of the members
    // exist.
    static sim::TSimOptions Options(const TScenario& scenario, bool lineModel) {
        sim::TSimOptions options;
        options.LineDelay = lineModel;
        options.RowSize = scenario.RowSize;
        options.Seed = scenario.Seed;
        options.Module.Board = scenario.Board;
        return options;
    }

    // Decides the fate of each request the module hears. Faults tied to a request number come
    // first, then at most one fault from the chain of chances, then perhaps a foreign answer; what
    // is left is counted as carried out. Verdicts rest on WritesDone and Commits, so each early
    // return must leave them as the module's flash will be.
    sim::TReaction OnRequest(sim::TSimWorld& w, const TLanMsg& m) {
        // Counts from 1, which is why 0 in a scenario's "At" fields can mean that the fault never
        // comes.
        const std::uint32_t n = ++State.Requests;
        const TScenario& s = Scenario;
        if (State.Swapped) {
            // The first request the other unit hears: what it held before the run wrote into it.
            State.Swapped = false;
            Before = w.MainModule.Flash;
            State.WritesDone = 0;
        }
        if (s.SwapAt != 0 && n == s.SwapAt) {
            // The reaction only asks for the swap, so the other unit's flash cannot be looked at
            // yet; Swapped leaves that to the next request. The board is drawn anew and may be of
            // the same kind as before.
            sim::TReaction swap;
            swap.SwapTo =
                std::uniform_int_distribution<int>(0, 1)(State.Random) ? BoardV14 : BoardV17;
            swap.PowerUp = std::chrono::milliseconds(s.SwapSilenceMs);
            State.Swapped = true;
            State.Count(TFault::UnitSwappedSilently);
            return swap;
        }
        // With NoiseAt 100 and NoiseRequests 20, noise is set at request 100 and cleared at 120.
        // The world counts the bytes hit, and Judge fetches those counts.
        if (s.NoiseAt != 0 && n == s.NoiseAt) w.SetByteFaults(s.DropRate, s.CorruptRate);
        if (s.NoiseAt != 0 && n == s.NoiseAt + s.NoiseRequests) w.SetByteFaults(0, 0);
        // The countdown begins with this same request: SilentAt 50 and SilentRequests 3 silence
        // requests 50, 51 and 52.
        if (s.SilentAt != 0 && n == s.SilentAt) State.SilentLeft = s.SilentRequests;
        if (s.UnplugAt != 0 && n == s.UnplugAt) {
            w.Unplug();
            State.Unplugged = true;
            State.PausesSinceUnplug = 0;
            State.Count(TFault::Unplug);
        }

        // One assignment serves both ends of the window: the comparison is true at its first
        // request and false at the one just past it.
        if (s.TwiceAt != 0 && (n == s.TwiceAt || n == s.TwiceAt + s.TwiceRequests))
            w.Adapter.AnswersTwice = n == s.TwiceAt;
        if (w.Adapter.AnswersTwice) State.Count(TFault::AnswersTwice);

        const bool read = m.Cmd == CmdMemoryRead;
        const bool write = m.Cmd == CmdMemoryWrite;
        sim::TReaction reaction;
        // The first branch that applies wins, so faults here do not pile up on one request. A
        // chance is drawn only when its branch is reached; moving a branch therefore changes what
        // every seed does.
        if (s.CommitUnanswered && IsCommit(m)) {
            reaction.What = sim::TReaction::Silent;
            State.Count(TFault::CommitUnanswered);
        } else if (State.SilentLeft > 0) {
            --State.SilentLeft;
            reaction.What = sim::TReaction::Silent;
            State.Count(TFault::SilentRequest);
        } else if (read && State.Chance(s.HollowChance)) {
            // A read answer of three header bytes with no data after them. The module itself stays
            // silent, so this frame is all that comes back.
            const std::uint8_t header[] = {(MainModuleNode << 3) | 0x04 | 0x01, PcNode << 3,
                                           CmdMemoryRead};
            w.InjectFrame(FrameKind::BusMessage, {std::begin(header), std::end(header)});
            reaction.What = sim::TReaction::Silent;
            State.Count(TFault::HollowFrame);
        } else if (read && State.Chance(s.ShortChance)) {
            reaction.What = sim::TReaction::Short;
            State.Count(TFault::ShortAnswer);
        } else if (write && State.Chance(s.NotWrittenChance)) {
            reaction.What = sim::TReaction::NotDone;
            State.Count(TFault::NotWritten);
        } else if (write && State.Chance(s.NotStoredChance)) {
            reaction.What = sim::TReaction::Unstored;
            State.Count(TFault::NotStored);
        } else if (write && State.Chance(s.BrownoutChance)) {
            reaction.PowerUp =
                std::chrono::milliseconds(std::uniform_int_distribution<int>(30, 70)(State.Random));
            if (State.Chance(0.5)) reaction.What = sim::TReaction::Silent;
            State.Count(TFault::Brownout);
        } else if (State.Chance(s.CopyChance)) {
            reaction.CopyAfter =
                std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 300)(State.Random));
            State.Count(TFault::LateCopy);
        } else if (State.Chance(s.LateChance)) {
            reaction.Delay = std::chrono::milliseconds(
                std::uniform_int_distribution<int>(20, 300)(State.Random));
            State.Count(TFault::LateAnswer);
        }
        // Outside the chain, so it can come on top of any reaction above, and after any request,
        // not just a read. It carries a whole block of random bytes under another node's number.
        if (State.Chance(s.ForeignChance)) {
            std::vector<std::uint8_t> bytes(BlockSize);
            for (auto& b : bytes) b = static_cast<std::uint8_t>(State.Random());
            w.InjectBusMessage(test::Answer(5, CmdMemoryRead, bytes));
            State.Count(TFault::ForeignAnswer);
        }
        // Tested before the silent case, because half of these restarts are silent as well and
        // must still count as a write. The return also keeps a commit cut short in this way out of
        // Commits.
        if (reaction.PowerUp.count() > 0) {
            ++State.WritesDone;  // its row erased
            return reaction;
        }
        // The flash stays as it was, so neither a write nor a commit may be counted; a run that
        // meets only these has written nothing.
        if (reaction.What == sim::TReaction::Silent || reaction.What == sim::TReaction::NotDone ||
            reaction.What == sim::TReaction::Unstored)
            return reaction;

        // The module carries the request out now (a late answer only comes late).
        if (write) ++State.WritesDone;
        if (IsCommit(m)) {
            ++State.Commits;
            // Looks at the flash at the moment of the commit, since the image has to be right
            // before the marker says so. A later, correct commit does not clear the problem: one
            // wrong commit condemns the run.
            if (const std::uint32_t a = FirstDifference(w.MainModule, s.FactoryOutputs)) {
                char text[96];
                std::snprintf(text, sizeof text, "committed over a wrong image (0x%04X differs)",
                              static_cast<unsigned>(a));
                State.CommitProblem = text;
            }
        }
        return reaction;
    }

    // Block writes of the passes only: the marker and the information block are not read back
    // by the procedure, so a module that garbles them is beyond what it can notice.
    int CorruptWrite(std::uint16_t address, bool first) {
        if (address >= EndAddress) return sim::TSimMainModule::NoCorruption;
        // The stuck block goes wrong on every write, so repeating it never helps, while a chance
        // error strikes only when first is set and a repeat can put it right. The value returned
        // is the index of the byte to garble, from 0 to BlockSize - 1.
        const bool wrong = (Scenario.StuckBlock != 0 && address == Scenario.StuckBlock) ||
                           (first && State.Chance(Scenario.WrongByteChance));
        if (!wrong) return sim::TSimMainModule::NoCorruption;
        State.Count(TFault::WrongByte);
        return std::uniform_int_distribution<int>(0, static_cast<int>(BlockSize) - 1)(State.Random);
    }

    // Another unit takes the bus while the user is asked: a committed module of either board,
    // with its own flash.
    void MaybeSwapUnit() {
        World.Locked([this](sim::TSimWorld& w) {
            if (!State.Chance(Scenario.SwapChance)) return;
            State.Count(TFault::UnitSwapped);
            auto& module = w.MainModule;
            const bool v14 = std::uniform_int_distribution<int>(0, 1)(State.Random) == 1;
            module.Identity.Board = v14 ? BoardV14 : BoardV17;
            module.Identity.BoardCheck = 2;
            module.Flash.fill(0xFF);
            // Random bytes rather than an image, so that whatever the procedure wrongly keeps or
            // changes shows up. From 0xF000 on the flash stays 0xFF, apart from the two bytes set
            // below.
            for (std::uint32_t a = FirstAddress; a < 0xF000; ++a)
                module.Flash[a] = static_cast<std::uint8_t>(State.Random());
            module.Flash[InfoBlockAddress] = 0x00;
            module.Flash[InfoBlockAddress + 1] = module.Identity.Board;
            // The run is measured against this unit from now on; writes into the former one must
            // not count for it.
            Before = module.Flash;
            State.WritesDone = 0;
        });
    }

    void AfterPause() {
        // With ReplugAfterPauses 2, two pauses leave the adapter out and the third plugs it in;
        // with 0 the first does. View.Replug takes the world's lock itself, so it is called after
        // this one is released.
        const bool replug = World.Locked([this](sim::TSimWorld&) {
            return State.Unplugged && ++State.PausesSinceUnplug > Scenario.ReplugAfterPauses;
        });
        if (replug) View.Replug();
    }

    // verify and read write nothing; verify reports a match only when every block it compares
    // matches, and read keeps only bytes that are the unit's.
    std::string JudgeReadOnly(const sim::TSimMainModule& module, TOutcome& outcome) const {
        char text[128] = "";
        // Comes before any look at the outcome: even a walk that failed or was cancelled must not
        // have written.
        if (State.WritesDone != 0) return "a read-only walk wrote into the module";
        if (Outcome != TRunOutcome::Completed) {
            outcome = TOutcome::ReportedNothing;
            if (!Memory.empty()) return "an unfinished read kept bytes";
            return "";
        }
        if (Scenario.Procedure == TProcedure::Read) {
            if (Memory.size() != 0x10000 - ReadFirst) return "a read of the wrong size";
            for (std::uint32_t a = ReadFirst; a <= 0xFFFF; ++a) {
                if (Memory[a - ReadFirst] != module.Flash[a]) {
                    std::snprintf(text, sizeof text,
                                  "read kept 0x%02X at 0x%04X, the module holds 0x%02X",
                                  Memory[a - ReadFirst], a, module.Flash[a]);
                    return text;
                }
            }
            outcome = TOutcome::ReadWhole;
            return "";
        }
        outcome = TOutcome::Verified;
        // Only a claimed match is checked against the flash; a report that lists differences
        // counts as verified without comparing the list.
        if (!Differences.empty()) return "";
        const int board = module.Identity.Board;
        for (std::uint32_t a = FirstAddress; a < InfoBlockAddress + BlockSize; ++a) {
            // The stretch between the passes and the information block is skipped, as are
            // protected addresses unless the factory outputs take part.
            if (a >= EndAddress && a < InfoBlockAddress) continue;
            if (a < EndAddress && !InPasses(board, a, Scenario.FactoryOutputs)) continue;
            // A committed module holds 0x00 as its marker, whatever the image has at that address.
            const std::uint8_t expected = a == InfoBlockAddress ? 0x00 : ImageByte(board, a);
            if (module.Flash[a] != expected) {
                std::snprintf(text, sizeof text, "verify matched, but 0x%04X differs", a);
                return text;
            }
        }
        return "";
    }

    TSoakResult Judge() {
        TSoakResult r;
        r.Scenario = Scenario;
        r.Questions = static_cast<int>(View.Questions.size());
        bool done = false;
        // The procedure's claim of success is taken from its log, as a line that begins with the
        // closing text, just as a user would see it.
        for (const auto& line : View.Log) done = done || line.starts_with(texts::ProgrammingDone());

        World.Locked([&](sim::TSimWorld& w) {
            // The whole array is copied first; the two noise counts then overwrite their places,
            // because the world keeps them and the hooks do not.
            r.Fired = State.Fired;
            r.Fired[static_cast<int>(TFault::BytesDropped)] = w.BytesDropped;
            r.Fired[static_cast<int>(TFault::BytesCorrupted)] = w.BytesCorrupted;
            const auto& module = w.MainModule;
            if (Scenario.Procedure != TProcedure::Program) {
                r.Problem = JudgeReadOnly(module, r.Outcome);
                if (!r.Problem.empty()) r.Outcome = TOutcome::Broken;
                return;
            }
            r.Outcome = JudgeProgramRun({.Before = Before,
                                         .After = module.Flash,
                                         .Board = module.Identity.Board,
                                         .FactoryOutputs = Scenario.FactoryOutputs,
                                         .ReportedDone = done,
                                         .WritesDone = State.WritesDone,
                                         .Commits = State.Commits,
                                         .CommitProblem = State.CommitProblem,
                                         .ErasedRows = module.ErasedRows,
                                         .RowSize = module.RowSize},
                                        r.Problem);
        });
        return r;
    }

    // A whole read covers 0x1000 to 0xFFFF with both ends included: 0xF000, or 61440, bytes.
    static constexpr std::uint32_t ReadFirst = 0x1000;

    TScenario Scenario;
    sim::TSimWorld World;
    TRunState State;
    TSoakView View;
    // Flash of the unit now on the bus as it was before the run touched it; replaced whenever a
    // unit is swapped.
    TFlashImage Before{};
    TRunOutcome Outcome = TRunOutcome::None;
    std::vector<TAddressRange> Differences;
    std::vector<std::uint8_t> Memory;
};

}  // namespace

// Reaches a verdict from the facts alone, without the simulator. The order of the tests is the
// rule: a wrong commit or a changed protected byte breaks the invariant however well the run
// ended, and only then do the closing line, the marker and the counts decide.
TOutcome JudgeProgramRun(const TProgramRunFacts& facts, std::string& problem) {
    const std::uint8_t marker = facts.After[InfoBlockAddress];
    const std::uint32_t wrongAt = FirstDifference(facts.After, facts.Board, facts.FactoryOutputs);
    std::uint32_t touched = 0;  // a protected address the run changed
    auto erasedByARestart = [&](std::uint32_t a) {
        // Clears the low bits to get the start of the row, which works only for a RowSize that is
        // a power of two: 0x12C7 gives 0x12C0 with rows of 64 bytes and 0x1200 with rows of 512.
        const auto row = static_cast<std::uint16_t>(a & ~(facts.RowSize - 1));
        return std::find(facts.ErasedRows.begin(), facts.ErasedRows.end(), row) !=
               facts.ErasedRows.end();
    };
    // A protected byte may differ only if a restart during an erase hit its row, since such an
    // erase takes the protected bytes of the row along with the others.
    for (std::uint32_t a = FirstAddress; a < EndAddress && !touched; ++a)
        if (!InPasses(facts.Board, a, facts.FactoryOutputs) && facts.After[a] != facts.Before[a] &&
            !erasedByARestart(a))
            touched = a;

    char text[128] = "";
    // Broken unless a branch below says otherwise, so a branch that only fills in the text reports
    // a failure.
    TOutcome outcome = TOutcome::Broken;
    if (!facts.CommitProblem.empty()) {
        std::snprintf(text, sizeof text, "%s", facts.CommitProblem.c_str());
    } else if (touched) {
        std::snprintf(text, sizeof text, "protected address 0x%04X was changed", touched);
    } else if (facts.ReportedDone) {
        if (marker != 0x00 || wrongAt != 0 || facts.Commits == 0)
            std::snprintf(text, sizeof text,
                          "reported done with marker 0x%02X, %d commits, image %s", marker,
                          facts.Commits, wrongAt ? "wrong" : "right");
        else
            outcome = TOutcome::Programmed;
    } else if (marker == 0xFF) {
        // Whatever the image holds, the marker shows that the unit is not finished, which is an
        // honest end for a failed run.
        outcome = TOutcome::FailedMarkerSet;
    } else if (facts.WritesDone == 0) {
        outcome = TOutcome::WroteNothing;
    } else if (facts.Commits > 0 && marker == 0x00 && wrongAt == 0) {
        // The unit is complete and right, but the procedure never got to say so.
        outcome = TOutcome::CommitAnswerLost;
    } else {
        // For example marker 0x00 after 12 writes and no commit: the unit passes for complete,
        // though nothing vouches for its image.
        std::snprintf(text, sizeof text, "ended without the closing line, marker 0x%02X", marker);
    }
    problem = text;
    return outcome;
}

// Draws everything about a run from its seed, so a failed run can be repeated from the seed alone.
// The sequence of draws is part of that promise: a new draw put between others shifts all that
// follow, for every seed. The distributions are left to the standard library, so another library
// may turn the same seed into another scenario.
TScenario TScenario::FromSeed(std::uint64_t seed) {
    std::mt19937_64 random(seed);
    auto coin = [&](double p) { return std::uniform_real_distribution<>(0, 1)(random) < p; };
    auto between = [&](std::uint32_t low, std::uint32_t high) {
        return std::uniform_int_distribution<std::uint32_t>(low, high)(random);
    };
    TScenario s;
    s.Seed = seed;
    s.Board = coin(0.5) ? BoardV14 : BoardV17;
    s.FactoryOutputs = coin(0.25);
    s.OkAnswers = static_cast<int>(between(1, 6));
    if (coin(0.5)) {
        s.NoiseAt = between(1, RequestsOfARun);
        s.NoiseRequests = between(20, 120);
        // Both rates are above 0 whenever NoiseAt is set; Describe divides by them and relies on
        // it.
        s.DropRate = 1.0 / between(200, 1500);
        s.CorruptRate = 1.0 / between(200, 1500);
    }
    if (coin(0.5)) s.LateChance = 1.0 / between(500, 5000);
    if (coin(0.4)) {
        s.SilentAt = between(1, RequestsOfARun);
        s.SilentRequests = between(1, 12);
    }
    if (coin(0.4)) {
        s.UnplugAt = between(1, RequestsOfARun);
        s.ReplugAfterPauses = static_cast<int>(between(0, 5));
    }
    if (coin(0.5)) s.WrongByteChance = 1.0 / between(500, 5000);
    if (coin(0.1))
        s.StuckBlock = FirstAddress + BlockSize * between(0, (0xF400 - FirstAddress) / 8 - 1);
    s.CommitUnanswered = coin(0.15);
    // Drawn after the others, so that a seed keeps the faults it had before these came.
    if (coin(0.2)) {
        s.TwiceAt = between(1, RequestsOfARun);
        s.TwiceRequests = between(1, 40);
    }
    if (coin(0.3)) s.ShortChance = 1.0 / between(500, 5000);
    if (coin(0.3)) s.HollowChance = 1.0 / between(500, 5000);
    if (coin(0.3)) s.NotWrittenChance = 1.0 / between(200, 3000);
    if (coin(0.3)) s.SwapChance = 0.5;
    if (coin(0.3)) s.CopyChance = 1.0 / between(200, 3000);
    if (coin(0.3)) s.NotStoredChance = 1.0 / between(200, 3000);
    if (coin(0.2)) s.ForeignChance = 1.0 / between(20, 500);
    const std::uint32_t procedure = between(0, 3);  // programming runs half the time
    s.Procedure = procedure == 2   ? TProcedure::Verify
                  : procedure == 3 ? TProcedure::Read
                                   : TProcedure::Program;
    if (s.Procedure == TProcedure::Verify && coin(0.5))
        s.ChangedBlock = FirstAddress + BlockSize * between(0, (0xF400 - FirstAddress) / 8 - 1);
    // Powers of two, as the row mask in JudgeProgramRun requires.
    constexpr std::uint32_t RowSizes[] = {64, 128, 512};
    s.RowSize = RowSizes[between(0, 2)];
    if (coin(0.3)) s.BrownoutChance = 1.0 / between(200, 3000);
    if (coin(0.2)) {
        s.SwapAt = between(1, RequestsOfARun);
        s.SwapSilenceMs = static_cast<int>(between(200, 1200));
    }
    return s;
}

std::string TScenario::Describe() const {
    char text[1024];
    int n = std::snprintf(text, sizeof text, "seed %llu: V%02X%s, %d OK",
                          static_cast<unsigned long long>(Seed), Board,
                          FactoryOutputs ? ", factory outputs" : "", OkAnswers);
    // Appends to the text and keeps the length in n. snprintf returns the length it wanted, so a
    // cut-off piece pushes n past the buffer (1020 plus 10 gives 1030 of 1024) and later pieces
    // are dropped instead of written beyond the end.
    auto add = [&](const char* format, auto... values) {
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof text) return;
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), format, values...);
    };
    if (NoiseAt)
        add(", noise at request %u for %u (drop 1/%.0f, corrupt 1/%.0f)", NoiseAt, NoiseRequests,
            1 / DropRate, 1 / CorruptRate);
    // Chances are printed as their reciprocals, the form they were drawn in: 1.0 / 500 reads as
    // 1/500. The test for a positive value also keeps the division from meeting 0.
    if (LateChance > 0) add(", late answers 1/%.0f", 1 / LateChance);
    if (SilentAt) add(", silent at request %u for %u", SilentAt, SilentRequests);
    if (UnplugAt)
        add(", unplug at request %u (replug after %d pauses)", UnplugAt, ReplugAfterPauses);
    if (WrongByteChance > 0) add(", wrong bytes 1/%.0f", 1 / WrongByteChance);
    if (StuckBlock) add(", block 0x%04X never takes", StuckBlock);
    if (CommitUnanswered) add(", commit unanswered");
    if (TwiceAt) add(", answers twice at request %u for %u", TwiceAt, TwiceRequests);
    if (ShortChance > 0) add(", short reads 1/%.0f", 1 / ShortChance);
    if (HollowChance > 0) add(", hollow reads 1/%.0f", 1 / HollowChance);
    if (NotWrittenChance > 0) add(", not written 1/%.0f", 1 / NotWrittenChance);
    if (SwapChance > 0) add(", unit swapped at questions 1/%.0f", 1 / SwapChance);
    if (CopyChance > 0) add(", late copies 1/%.0f", 1 / CopyChance);
    if (NotStoredChance > 0) add(", not stored 1/%.0f", 1 / NotStoredChance);
    if (ForeignChance > 0) add(", another node's read answers 1/%.0f", 1 / ForeignChance);
    if (Procedure == TProcedure::Verify)
        add(", verify%s", ChangedBlock ? " (one block changed)" : "");
    if (Procedure == TProcedure::Read) add(", read");
    add(", rows of %u bytes", RowSize);
    if (BrownoutChance > 0) add(", restarts in erases 1/%.0f", 1 / BrownoutChance);
    if (SwapAt) add(", unit swapped at request %u after %d ms", SwapAt, SwapSilenceMs);
    return text;
}

TSoakResult RunScenario(const TScenario& scenario, bool lineModel) {
    // Set before the run is built and destroyed after it, so the limit also covers building the
    // simulated world and taking it down.
    TWatchdog watchdog(scenario.Seed,
                       std::chrono::seconds(lineModel ? LineRunLimitSeconds : RunLimitSeconds));
    return TSoakRun(scenario, lineModel).Run();
}

}  // namespace nalvik::soak
