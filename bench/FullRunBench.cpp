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
// Beside them, for the runs with the line model, the whole run is set against the plain sequence
// of its passes (bench/PlainSequence.h): what the line alone would take, and what the USB model at
// best would take, for identification and the marker as the run made them, one write and one
// read per block, and the commit. The whole run's requests are counted as the module heard them.
//
// The program keeps its threads on one processor, as the front ends do; --any-processor lets the
// system place them, to show what that choice is worth.
//
// With --port the run goes instead (or as well) through the program's own backend for a serial
// port (a pseudo-terminal on Linux, a COM port on Windows, e.g. one that Wine maps to a
// pseudo-terminal) to whatever answers there, typically nalvik-sim --line-model --usb-model: the
// path a front end takes with --port. Only times and the procedures' requests are known there.
//
// Usage: nalvik-bench-full-run [--runs N] [--line-runs N] [--usb-runs N] [--any-processor]
//                              [--usb-frame-us N] [--usb-latency-ms N] [--usb-buffer N]
//                              [--port NAME [--port-runs N] [--allow-test-images]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/PlainSequence.h"
#include "link/Adapter.h"
#include "link/AdapterDescription.h"
#include "link/driver/DeviceChoice.h"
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
    std::uint64_t Requests = 0;      // every request to the module that asks for an answer
};

TMark MarkNow(sim::TSimWorld& world) {
    return world.Locked([](sim::TSimWorld& w) {
        const auto& heard = w.MainModule.Requests;
        return TMark{
            Clock::now(), w.BytesToAdapter + w.BytesToPc,
            w.MainModule.BlockWrites + w.MainModule.BlockReads,
            static_cast<std::uint64_t>(std::count_if(
                heard.begin(), heard.end(), [](const TLanMsg& m) { return m.ReplyWanted != 0; }))};
    });
}

// A window that shows nothing: it marks the start of the two passes, their last block (the bar
// full) and their end, hands the adapter's notifications over, and cancels any question (a
// benchmark run must not need one).
class TBenchView : public UpdateView {
public:
    explicit TBenchView(std::function<TMark()> markNow) : MarkNow(std::move(markNow)) {}

    void ClearLog() override { LastLine.clear(); }
    void AddLogLine(const std::string& text) override {
        if (text.starts_with(texts::ProgrammingStarted())) PassesStart = MarkNow();
        if (text == texts::WriteFinished()) PassesEnd = MarkNow();
        LastLine = text;
    }
    void RefreshLog() override {}
    void SetProgress(int position, int maximum) override {
        if (position == maximum && LastBlock.Time == Clock::time_point{}) LastBlock = MarkNow();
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
    std::function<TMark()> MarkNow;
};

// The procedures' link, counting the requests that go through it: what a run through a serial
// port can know of its transactions.
class TCountingLink : public TModuleLink {
public:
    explicit TCountingLink(TModuleLink& link) : Link(link) {}

    bool Connect() override { return Link.Connect(); }
    bool IsOffline() const override { return Link.IsOffline(); }
    TExchange Transact(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, std::uint8_t dataLen,
                       const std::uint8_t* data, std::uint8_t* answer,
                       std::uint32_t replyTimeoutMs) override {
        const TExchange exchange =
            Link.Transact(src, dst, cmd, dataLen, data, answer, replyTimeoutMs);
        Requests += exchange.Sends > 0 ? 1 : 0;
        return exchange;
    }
    void SendMessage(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, std::uint8_t dataLen,
                     const std::uint8_t* data, bool replyWanted, bool isReply) override {
        Link.SendMessage(src, dst, cmd, dataLen, data, replyWanted, isReply);
    }
    std::uint32_t UnclaimedAnswers(std::uint8_t src, std::uint8_t cmd) const override {
        return Link.UnclaimedAnswers(src, cmd);
    }

    std::uint64_t Requests = 0;

private:
    TModuleLink& Link;
};

struct TRun {
    double TotalS = 0;
    double PassesS = 0;   // to the last block read
    double ClosingS = 0;  // from it to the end of the verify pass
    std::uint64_t PassTransactions = 0;
    double PassLineS = 0;        // the line's limit for the passes' bytes
    double TotalLineS = 0;       // the line's limit for the whole run's bytes, plus its set pauses
    std::uint64_t Requests = 0;  // the whole run's
    // The plain sequence: identification and marker as this run made them, then the passes'
    // blocks and the commit as bench::PlainSequence counts them.
    std::uint64_t PlainRequests = 0;
    double PlainLineS = 0;
    double PlainUsbS = 0;  // with this run's own time up to the passes
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

bool FlashHoldsImage(sim::TSimWorld& world) {
    return world.Locked([](sim::TSimWorld& w) {
        const auto& m = w.MainModule;
        if (m.Flash[module::InfoBlockAddress] != 0x00) return false;
        for (std::uint32_t a = module::FirstAddress; a < module::EndAddress; ++a)
            if (!IsProtectedAddress(m.Identity.Board, a) &&
                m.Flash[a] != ImageByte(m.Identity.Board, a))
                return false;
        return true;
    });
}

TRun RunOnce(bool lineDelay, std::optional<sim::TUsbTiming> usb, const sim::TUsbTiming& chip) {
    sim::TSimOptions options;
    options.LineDelay = lineDelay;
    options.Usb = usb;
    sim::TSimWorld world(options);
    TRun run;
    {
        TAdapter adapter(world.Opener());
        adapter.SetDeviceDescription(AdapterDescription);
        adapter.Connect();
        TBenchView view([&world] { return MarkNow(world); });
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
        run.Requests = end.Requests - start.Requests;
        const bench::TPlainSequence plain = bench::PlainSequence(
            world.Locked([](sim::TSimWorld& w) { return w.MainModule.Identity.Board; }), false,
            chip);
        const std::uint64_t opening = view.PassesStart.Requests - start.Requests;
        run.PlainRequests = opening + plain.Transactions;
        run.PlainLineS =
            static_cast<double>(view.PassesStart.Bytes - start.Bytes) * byteS + plain.LineS;
        run.PlainUsbS = Seconds(view.PassesStart.Time - start.Time) + plain.UsbS;
    }
    return run;
}

// A whole run through the program's own backend for a serial port, against a simulator beside
// it: only times and the requests the procedures made are known here. The plain sequence's
// figures count identification and the marker as the run made them (requests and time).
TRun RunThroughPort(const std::string& port, const sim::TUsbTiming& chip) {
    TRun run;
    TAdapter adapter(RequestedOpener(PlatformBackends(), FrontEndRequest({}, port, "")));
    adapter.SetDeviceDescription(AdapterDescription);
    TCountingLink link(adapter);
    TBenchView view([&link] { return TMark{Clock::now(), 0, 0, link.Requests}; });
    TFirmwareUpdate update(link, view);
    const TMark start{Clock::now(), 0, 0, 0};
    update.ProgramModule({}, {});
    const TMark end{Clock::now(), 0, 0, link.Requests};
    if (!view.LastLine.starts_with(texts::ProgrammingDone())) {
        std::fprintf(stderr, "the run through %s did not program the module (last line: %s)\n",
                     port.c_str(), view.LastLine.c_str());
        std::exit(1);
    }
    run.TotalS = Seconds(end.Time - start.Time);
    run.PassesS = Seconds(view.LastBlock.Time - view.PassesStart.Time);
    run.ClosingS = Seconds(view.PassesEnd.Time - view.LastBlock.Time);
    run.PassTransactions = view.LastBlock.Requests - view.PassesStart.Requests;
    run.Requests = end.Requests;
    const bench::TPlainSequence plain = bench::PlainSequence(update.BoardCode, false, chip);
    run.PlainRequests = view.PassesStart.Requests + plain.Transactions;
    run.PlainUsbS = Seconds(view.PassesStart.Time - start.Time) + plain.UsbS;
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

// The whole run against the plain sequence: requests, and time against the plain sequence's
// line time (and, with the USB model, against its time through the model at best).
void PrintAgainstPlain(const std::string& label, const TRun& r, bool usbModel) {
    std::printf("%-22s %9.3f %8llu %8llu", label.c_str(), r.TotalS,
                static_cast<unsigned long long>(r.Requests),
                static_cast<unsigned long long>(r.PlainRequests));
    if (r.PlainLineS > 0)
        std::printf(" %9.3f %7.3f", r.PlainLineS, r.TotalS / r.PlainLineS);
    else
        std::printf(" %9s %7s", "-", "-");
    if (usbModel) std::printf(" %9.3f %7.3f", r.PlainUsbS, r.TotalS / r.PlainUsbS);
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
    std::string port;
    int portRuns = 1;
    bool allowTestImages = false;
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
        } else if (arg == "--port" && i + 1 < argc) {
            port = argv[++i];
        } else if (arg == "--port-runs") {
            portRuns = Count(argc, argv, i);
        } else if (arg == "--allow-test-images") {
            allowTestImages = true;
        } else if (arg == "--usb-frame-us") {
            usb.FrameTime = std::chrono::microseconds(Count(argc, argv, i, 1));
        } else if (arg == "--usb-latency-ms") {
            usb.LatencyTimer = std::chrono::milliseconds(Count(argc, argv, i, 1));
        } else if (arg == "--usb-buffer") {
            usb.Buffer = Count(argc, argv, i, 1);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--runs N] [--line-runs N] [--usb-runs N] [--any-processor]\n"
                         "       [--usb-frame-us N] [--usb-latency-ms N] [--usb-buffer N]\n"
                         "       [--port NAME [--port-runs N] [--allow-test-images]]\n",
                         argv[0]);
            return 2;
        }
    }
    // Through a port the run may reach a real module: stand-in images never go there unasked.
    if (!port.empty() && RefusesToProgram(false, allowTestImages, UsesStandInImages())) {
        std::fprintf(stderr,
                     "this build has stand-in images: give --allow-test-images only when %s leads "
                     "to a simulator or a module on a test bench\n",
                     port.c_str());
        return 2;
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
    struct TAgainstPlain {
        std::string Label;
        TRun Run;
        bool UsbModel;
    };
    std::vector<TAgainstPlain> againstPlain;
    for (const auto& mode : modes) {
        if (mode.Runs == 0) continue;
        std::vector<TRun> all;
        for (int i = 0; i < mode.Runs; ++i) {
            all.push_back(
                RunOnce(mode.LineDelay, mode.UsbModel ? std::optional(usb) : std::nullopt, usb));
            const std::string label = std::string(mode.Name) + " #" + std::to_string(i + 1);
            PrintRow(label.c_str(), all.back(), mode.LineDelay);
            if (mode.LineDelay) againstPlain.push_back({label, all.back(), mode.UsbModel});
            std::fflush(stdout);
        }
        const std::string label = std::string(mode.Name) + " median";
        PrintRow(label.c_str(), Median(all), mode.LineDelay);
    }
    for (int i = 0; !port.empty() && i < portRuns; ++i) {
        const std::string label = "port " + port + " #" + std::to_string(i + 1);
        const TRun run = RunThroughPort(port, usb);
        std::printf("%-22s %9.3f %9.3f %7.3f %8llu %10.1f\n", label.c_str(), run.TotalS,
                    run.PassesS, run.ClosingS,
                    static_cast<unsigned long long>(run.PassTransactions),
                    run.PassesS * 1e6 / static_cast<double>(run.PassTransactions));
        againstPlain.push_back({label, run, true});
        std::fflush(stdout);
    }
    if (!againstPlain.empty()) {
        std::printf("\n%-22s %9s %8s %8s %9s %7s %9s %7s\n", "run", "total s", "requests", "plain",
                    "plain line", "ratio", "plain USB", "ratio");
        for (const auto& row : againstPlain) PrintAgainstPlain(row.Label, row.Run, row.UsbModel);
    }
    std::printf(
        "\npasses s: from the first block written to the last block read; close s: from there "
        "to the end\nof the verify pass (its closing answer windows). us/transact: passes s per "
        "block write or\nread, the update marker's checks among the reads. line s: the passes' "
        "bytes at 11 bits a\nbyte, 115200 baud; ratio: line s / passes s; whole: the same for "
        "the whole run, its set\npauses added to the line time. 8N2 + USB: the line model and "
        "the adapter's USB side (%lld us\nframes, %lld ms latency timer, %d-byte buffer), the "
        "line's limit alone beside it.\n"
        "requests: every request of the whole run that asks the module for an answer; plain: "
        "those of the\nplain sequence (identification and marker as the run made them, one "
        "write and one read per\nblock, the commit); plain line: its line time; plain USB: its "
        "blocks and commit through the USB\nmodel with only the model's waits (a frame out, "
        "the line time rounded up to whole frames), plus\nthe run's own time up to the "
        "passes; ratio: total s against each. port: the run through --port, its requests as "
        "the\nprocedures made them, its plain USB by the frame times given here.\n"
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
    if (!port.empty())
        std::printf(" --port %s --port-runs %d --allow-test-images", port.c_str(), portRuns);
    std::printf("\n");
    return 0;
}
