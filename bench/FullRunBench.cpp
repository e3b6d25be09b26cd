// Whole programming runs (factory outputs kept: 7,480 blocks written and 7,480 read) through the
// real adapter connection and its threads against the simulated adapter and module.
//
// The passes are timed from the write pass's first block to the verify pass's last block read.
// What follows until "written" is the walk's close: its last reads' and its last check's answer
// windows, set waits of the same length whatever the line, shown on their own.
//
// Without a line delay the time per transaction is the software's own cost (PC side and
// simulator). With the 115200-baud 8N2 line model the time is set against the line's limit: the
// bytes that crossed it, both directions, at 11 bits a byte. The third row adds the model of the
// adapter's USB side (by default a full-speed chip's: 1 ms frames, 5 ms latency timer, 62-byte
// buffer): what a real adapter takes.
//
// The program keeps its threads on one processor, as the front ends do; --any-processor lets the
// system place them, to show what that choice is worth.
//
// Usage: nalvik-bench-full-run [--runs N] [--line-runs N] [--usb-runs N] [--any-processor]
//                              [--usb-frame-us N] [--usb-latency-ms N] [--usb-buffer N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "link/Adapter.h"
#include "link/AdapterDescription.h"
#include "platform/NotifyWindow.h"
#include "platform/Processor.h"
#include "platform/Sleep.h"
#include "sim/SimWorld.h"
#include "update/FirmwareImages.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/ProtectedRanges.h"
#include "update/UpdateTexts.h"

using namespace nalvik;
using Clock = std::chrono::steady_clock;

namespace {

// What the world had counted at one moment of the run.
struct TMark {
    Clock::time_point Time{};
    std::uint64_t Bytes = 0;         // both directions
    std::uint64_t Transactions = 0;  // block writes and reads the module answered
};

TMark MarkNow(sim::TSimWorld& world) {
    return world.Locked([](sim::TSimWorld& w) {
        return TMark{Clock::now(), w.BytesToAdapter + w.BytesToPc,
                     w.MainModule.BlockWrites + w.MainModule.BlockReads};
    });
}

// A window that shows nothing: it marks the start of the two passes, their last block (the bar
// full) and their end, hands the adapter's notifications over, and cancels any question (a
// benchmark run must not need one).
class TBenchView : public UpdateView {
public:
    explicit TBenchView(sim::TSimWorld& world) : World(world) {}

    void ClearLog() override { LastLine.clear(); }
    void AddLogLine(const std::string& text) override {
        if (text.starts_with(texts::ProgrammingStarted())) PassesStart = MarkNow(World);
        if (text == texts::WriteFinished()) PassesEnd = MarkNow(World);
        LastLine = text;
    }
    void RefreshLog() override {}
    void SetProgress(int position, int maximum) override {
        if (position == maximum && !LastBlock.Transactions) LastBlock = MarkNow(World);
    }
    void SetPercentText(const std::string&) override {}
    bool AskOkCancel(const std::string& text) override {
        std::fprintf(stderr, "unexpected question: %s\n", text.c_str());
        return false;
    }
    void ShowError(const std::string& text) override {
        std::fprintf(stderr, "unexpected error: %s\n", text.c_str());
    }
    void SetModeQueryEnabled(bool) override {}
    void ProcessEvents() override { DispatchPostedNotifications(); }
    void Beep(unsigned, unsigned) override {}

    TMark PassesStart, LastBlock, PassesEnd;
    std::string LastLine;

private:
    sim::TSimWorld& World;
};

struct TRun {
    double TotalS = 0;
    double PassesS = 0;   // to the last block read
    double ClosingS = 0;  // from it to the end of the verify pass
    std::uint64_t PassTransactions = 0;
    double PassLineS = 0;   // the line's limit for the passes' bytes
    double TotalLineS = 0;  // the line's limit for the whole run's bytes, plus its set pauses
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

bool FlashHoldsImage(sim::TSimWorld& world) {
    return world.Locked([](sim::TSimWorld& w) {
        const auto& m = w.MainModule;
        if (m.Flash[module::InfoBlockAddress] != 0x00) return false;
        for (std::uint32_t a = module::FirstAddress; a < module::EndAddress; ++a)
            if (!IsProtectedAddress(a) && m.Flash[a] != ImageByte(m.Identity.Board, a))
                return false;
        return true;
    });
}

TRun RunOnce(bool lineDelay, std::optional<sim::TUsbTiming> usb) {
    sim::TSimOptions options;
    options.LineDelay = lineDelay;
    options.Usb = usb;
    sim::TSimWorld world(options);
    TRun run;
    {
        TAdapter adapter(world.Opener());
        adapter.SetDeviceDescription(AdapterDescription);
        adapter.Connect();
        TBenchView view(world);
        TFirmwareUpdate update(adapter, view);
        unsigned pausedMs = 0;
        update.Pause = [&](unsigned ms) {
            pausedMs += ms;
            SleepMs(ms);
        };
        const TMark start = MarkNow(world);
        update.ProgramModule({}, {});
        const TMark end = MarkNow(world);

        if (!view.LastLine.starts_with(texts::ProgrammingDone()) || !FlashHoldsImage(world)) {
            std::fprintf(stderr, "the run did not program the module (last line: %s)\n",
                         view.LastLine.c_str());
            std::exit(1);
        }
        const double byteS = world.BitsPerByte / world.BaudRate;
        run.TotalS = Seconds(end.Time - start.Time);
        run.PassesS = Seconds(view.LastBlock.Time - view.PassesStart.Time);
        run.ClosingS = Seconds(view.PassesEnd.Time - view.LastBlock.Time);
        run.PassTransactions = view.LastBlock.Transactions - view.PassesStart.Transactions;
        run.PassLineS = static_cast<double>(view.LastBlock.Bytes - view.PassesStart.Bytes) * byteS;
        run.TotalLineS = static_cast<double>(end.Bytes - start.Bytes) * byteS + pausedMs / 1e3;
    }
    return run;
}

// The run with the median time of the passes.
TRun Median(std::vector<TRun> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const TRun& a, const TRun& b) { return a.PassesS < b.PassesS; });
    return runs[runs.size() / 2];
}

void PrintRow(const char* label, const TRun& r, bool lineDelay) {
    const double usPerTransaction = r.PassesS * 1e6 / static_cast<double>(r.PassTransactions);
    std::printf("%-22s %9.3f %9.3f %7.3f %8llu %10.1f", label, r.TotalS, r.PassesS, r.ClosingS,
                static_cast<unsigned long long>(r.PassTransactions), usPerTransaction);
    if (lineDelay)
        std::printf(" %9.3f %7.4f %7.4f", r.PassLineS, r.PassLineS / r.PassesS,
                    r.TotalLineS / r.TotalS);
    std::printf("\n");
}

// The number after option i, at least least; i moves past it.
int Count(int argc, char** argv, int& i, int least = 0) {
    if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a number\n", argv[i]);
        std::exit(2);
    }
    const int n = std::atoi(argv[++i]);
    if (n < least) {
        std::fprintf(stderr, "%s needs a number of %d or more\n", argv[i - 1], least);
        std::exit(2);
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    int lineRuns = 3;
    int usbRuns = 1;
    bool anyProcessor = false;
    sim::TUsbTiming usb;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs") {
            runs = Count(argc, argv, i);
        } else if (arg == "--line-runs") {
            lineRuns = Count(argc, argv, i);
        } else if (arg == "--usb-runs") {
            usbRuns = Count(argc, argv, i);
        } else if (arg == "--any-processor") {
            anyProcessor = true;
        } else if (arg == "--usb-frame-us") {
            usb.FrameTime = std::chrono::microseconds(Count(argc, argv, i, 1));
        } else if (arg == "--usb-latency-ms") {
            usb.LatencyTimer = std::chrono::milliseconds(Count(argc, argv, i, 1));
        } else if (arg == "--usb-buffer") {
            usb.Buffer = Count(argc, argv, i, 1);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--runs N] [--line-runs N] [--usb-runs N] [--any-processor]\n"
                         "       [--usb-frame-us N] [--usb-latency-ms N] [--usb-buffer N]\n",
                         argv[0]);
            return 2;
        }
    }

    const int processor = anyProcessor ? -1 : KeepToOneProcessor();
    std::printf("Full programming run, factory outputs kept (7,480 blocks written, 7,480 read)\n");
    if (processor >= 0)
        std::printf("threads kept on processor %d, as in the front ends\n", processor);
    else
        std::printf("threads placed by the system\n");
    // Other work on the machine takes the processors that the threads of the run wake on.
    if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
        double oneMinute = 0;
        if (std::fscanf(load, "%lf", &oneMinute) == 1)
            std::printf("load average (1 min) at start: %.2f\n", oneMinute);
        std::fclose(load);
    }
    std::printf("%-22s %9s %9s %7s %8s %10s %9s %7s %7s\n", "run", "total s", "passes s", "close s",
                "transact", "us/transact", "line s", "ratio", "whole");
    const struct {
        const char* Name;
        bool LineDelay;
        bool UsbModel;
        int Runs;
    } modes[] = {{"no delay", false, false, runs},
                 {"115200 8N2", true, false, lineRuns},
                 {"8N2 + USB", true, true, usbRuns}};
    for (const auto& mode : modes) {
        if (mode.Runs == 0) continue;
        std::vector<TRun> all;
        for (int i = 0; i < mode.Runs; ++i) {
            all.push_back(
                RunOnce(mode.LineDelay, mode.UsbModel ? std::optional(usb) : std::nullopt));
            const std::string label = std::string(mode.Name) + " #" + std::to_string(i + 1);
            PrintRow(label.c_str(), all.back(), mode.LineDelay);
            std::fflush(stdout);
        }
        const std::string label = std::string(mode.Name) + " median";
        PrintRow(label.c_str(), Median(all), mode.LineDelay);
    }
    std::printf(
        "\npasses s: from the first block written to the last block read; close s: from there "
        "to the end\nof the verify pass (its closing answer windows). us/transact: passes s per "
        "block write or\nread, the update marker's checks among the reads. line s: the passes' "
        "bytes at 11 bits a\nbyte, 115200 baud; ratio: line s / passes s; whole: the same for "
        "the whole run, its set\npauses added to the line time. 8N2 + USB: the line model and "
        "the adapter's USB side (%lld us\nframes, %lld ms latency timer, %d-byte buffer), the "
        "line's limit alone beside it.\n"
        "Reproduce (RelWithDebInfo build): cmake --build BUILD --target nalvik-bench-full-run && "
        "%s --runs %d --line-runs %d --usb-runs %d%s",
        static_cast<long long>(usb.FrameTime.count()),
        static_cast<long long>(usb.LatencyTimer.count() / 1000), usb.Buffer, argv[0], runs,
        lineRuns, usbRuns, anyProcessor ? " --any-processor" : "");
    const sim::TUsbTiming chip;
    if (usb.FrameTime != chip.FrameTime)
        std::printf(" --usb-frame-us %lld", static_cast<long long>(usb.FrameTime.count()));
    if (usb.LatencyTimer != chip.LatencyTimer)
        std::printf(" --usb-latency-ms %lld",
                    static_cast<long long>(usb.LatencyTimer.count() / 1000));
    if (usb.Buffer != chip.Buffer) std::printf(" --usb-buffer %d", usb.Buffer);
    std::printf("\n");
    return 0;
}
