#include "cli/Commands.h"

#include <cstdio>

#include "cli/Interrupt.h"
#include "cli/LossWatch.h"
#include "cli/Monitor.h"
#include "cli/OutputFile.h"
#include "front/DeviceList.h"
#include "front/WindowTexts.h"
#include "link/uAdapter.h"
#include "update/FirmwareImages.h"
#include "update/FirmwareUpdate.h"
#include "update/IntelHex.h"
#include "update/UpdateTexts.h"

namespace nalvik::cli {

using front::DeviceLine;
using front::SomeDeviceUnreadable;

namespace {

void NoteDevices(const std::vector<TListedDevice>& devices, TConsoleView& view) {
    for (const TListedDevice& device : devices) view.Note("  " + DeviceLine(device));
}

// Opens the adapter that the options name: ExitCompleted when it is open, else the exit status,
// with the reason said. Among several adapters it never guesses, and a serial number that no
// adapter has is a mistake in the command.
int OpenAdapter(front::TAdapterSession& session, const TBackendChoice& backend,
                TConsoleView& view) {
    const front::TOpenOutcome outcome = session.Open();
    switch (outcome.Kind) {
        case front::TOpenKind::Opened:
            return ExitCompleted;
        case front::TOpenKind::SeveralAdapters:
            view.Note(
                "nalvik-flash: several adapters are plugged in; choose one with --serial SN (or "
                "--port PATH):");
            NoteDevices(outcome.Adapters, view);
            return ExitUsage;
        case front::TOpenKind::UnknownSerial:
            // With none plugged in, no adapter could be opened; among others, the number is a
            // mistake in the command.
            view.Note(
                "nalvik-flash: no adapter has the serial number \"" + backend.Serial + "\"" +
                (outcome.Adapters.empty() ? "; no adapter is plugged in" : "; the adapters are:"));
            NoteDevices(outcome.Adapters, view);
            return outcome.Adapters.empty() ? ExitNoAdapter : ExitUsage;
        case front::TOpenKind::NotFound:
        case front::TOpenKind::CannotOpen:
            break;
    }
    view.Note("nalvik-flash: cannot open the adapter: " + outcome.Reason);
    return ExitNoAdapter;
}

}  // namespace

int RunQuery(const TBackendChoice& backend, TConsoleView& view) {
    front::TAdapterSession session(AdapterChoice(backend));
    if (const int status = OpenAdapter(session, backend, view)) return status;
    TFirmwareUpdate update(session.Adapter(), view);
    update.QueryMode();
    return update.Outcome() == TRunOutcome::Completed ? ExitCompleted : ExitNotCompleted;
}

int RunProgram(const TBackendChoice& backend, const TProgramArgs& args, TConsoleView& view) {
    if (RefusesToProgram(backend.Simulate, args.AllowTestImages, UsesStandInImages())) {
        view.Note(
            "nalvik-flash: this build carries stand-in firmware images, which would ruin a real "
            "module; it programs only the simulated one (--simulate). Build with the real "
            "images (see firmware/README.md), or give --allow-test-images to write the "
            "stand-ins anyway, e.g. into a module on a test bench.");
        return ExitUsage;
    }
    front::TAdapterSession session(AdapterChoice(backend));
    WatchForLoss(session.Adapter(), [&view] { view.PostNote(AdapterLostNote); });
    if (const int status = OpenAdapter(session, backend, view)) return status;

    if (args.Yes) {
        view.Note(front::texts::OutputsNotKept);
    } else if (!view.AskOkCancel(front::texts::OutputsNotKept)) {
        view.Note("nalvik-flash: programming not started");
        return ExitNotCompleted;
    }
    TFirmwareUpdate update(session.Adapter(), view);
    view.FactoryOutputs = args.FactoryOutputs;
    update.ProgramModule();
    view.FinishProgress();
    return update.Outcome() == TRunOutcome::Completed ? ExitCompleted : ExitNotCompleted;
}

int RunVerify(const TBackendChoice& backend, bool factoryOutputs, TConsoleView& view) {
    front::TAdapterSession session(AdapterChoice(backend));
    WatchForLoss(session.Adapter(), [&view] { view.PostNote(AdapterLostNote); });
    if (const int status = OpenAdapter(session, backend, view)) return status;
    TFirmwareUpdate update(session.Adapter(), view);
    view.FactoryOutputs = factoryOutputs;
    view.SetProgressPlace(VerifyPlace);
    update.VerifyModule();
    view.FinishProgress();

    const std::vector<TAddressRange> differences = update.Differences();
    char line[96];
    for (const TAddressRange& range : differences) {
        std::snprintf(line, sizeof line, "%04X-%04X differs", static_cast<unsigned>(range.First),
                      static_cast<unsigned>(range.Last));
        view.AddLogLine(line);
    }
    const bool completed = update.Outcome() == TRunOutcome::Completed;
    if (!completed) {
        std::snprintf(line, sizeof line, "verify ended before the end (%s)",
                      RunOutcomeName(update.Outcome()));
    } else if (differences.empty()) {
        std::snprintf(line, sizeof line, "the module matches the image for V%02X",
                      static_cast<unsigned>(update.BoardCode));
    } else {
        std::snprintf(line, sizeof line, "%zu range(s) differ from the image for V%02X",
                      differences.size(), static_cast<unsigned>(update.BoardCode));
    }
    view.AddLogLine(line);
    return completed && differences.empty() ? ExitCompleted : ExitNotCompleted;
}

int RunRead(const TBackendChoice& backend, const TReadArgs& args, TConsoleView& view) {
    if (args.From > args.To || args.To > 0xFFFF) {
        view.Note("nalvik-flash: --from must not lie above --to, and both within 0000 to FFFF");
        return ExitUsage;
    }
    if (const std::string problem = OutputFileProblem(args.Output, args.Force); !problem.empty()) {
        view.Note("nalvik-flash: " + problem);
        return ExitUsage;
    }
    front::TAdapterSession session(AdapterChoice(backend));
    WatchForLoss(session.Adapter(), [&view] { view.PostNote(AdapterLostNote); });
    if (const int status = OpenAdapter(session, backend, view)) return status;
    TFirmwareUpdate update(session.Adapter(), view);
    view.SetProgressPlace([from = args.From](int position, int) {
        return TProgressPlace{"read", from + static_cast<std::uint32_t>(position)};
    });
    update.ReadMemory(args.From, args.To);
    view.FinishProgress();

    char line[160];
    if (update.Outcome() != TRunOutcome::Completed) {
        std::snprintf(line, sizeof line, "read ended before the end (%s); no file written",
                      RunOutcomeName(update.Outcome()));
        view.AddLogLine(line);
        return ExitNotCompleted;
    }
    std::string whyNot;
    if (!WriteWholeFile(args.Output, WriteIntelHex(args.From, update.Memory()), args.Force,
                        whyNot)) {
        view.Note("nalvik-flash: " + whyNot);
        return ExitNotCompleted;
    }
    std::snprintf(line, sizeof line, "%04X-%04X of the V%02X module read into ",
                  static_cast<unsigned>(args.From), static_cast<unsigned>(args.To),
                  static_cast<unsigned>(update.BoardCode));
    view.AddLogLine(line + args.Output);
    return ExitCompleted;
}

int RunMonitor(const TBackendChoice& backend, TConsoleView& view) {
    front::TAdapterSession session(AdapterChoice(backend));
    TMonitor monitor(session.Adapter(), stdout, view);
    if (const int status = OpenAdapter(session, backend, view)) return status;
    view.Note("nalvik-flash: monitoring the bus; press Ctrl-C to stop");
    monitor.Run(InterruptRequested);
    return ExitCompleted;
}

int RunList(const TBackendChoice& backend, TConsoleView& view) {
    const front::TAdapterSession session(AdapterChoice(backend));
    const std::vector<TListedDevice> devices = session.Candidates();
    for (const TListedDevice& device : devices) view.AddLogLine(DeviceLine(device));
    if (devices.empty()) view.Note("nalvik-flash: no adapter found; is it plugged in?");
    if (SomeDeviceUnreadable(devices)) {
        view.Note(
            "nalvik-flash: a device without a description could not be read, for want of "
            "permission most often; it may be the adapter: install the udev rule (see README), "
            "then unplug the adapter and plug it in again");
    }
    return ExitCompleted;
}

}  // namespace nalvik::cli
