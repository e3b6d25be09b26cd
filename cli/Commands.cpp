/*
 * Carries out the commands: each handler opens an adapter session, does its work through it,
 * reports to the view and returns an exit status. Query, program, verify and read share one
 * sequence: open the adapter, begin a recorded job, drive a TFirmwareUpdate, report the outcome,
 * end the job with it. Mistakes in the command are refused before the adapter is opened, and a job
 * begins only once it is open. Monitor and list record no job, and list does not open an adapter.
 * RunBenchCommand settles refusal and confirmation once, then leaves the runs to RunBench.
 */
#include "cli/Commands.h"

#include <algorithm>
#include <cstdio>

#include "cli/Interrupt.h"
#include "cli/JobRecording.h"
#include "cli/LossWatch.h"
#include "cli/Monitor.h"
#include "cli/OpenFailureNote.h"
#include "cli/OutputFile.h"
#include "cli/SystemTexts.h"
#include "front/DeviceList.h"
#include "front/RunEndTexts.h"
#include "front/WindowTexts.h"
#include "link/Adapter.h"
#include "link/AdapterDescription.h"
#include "runs/ChildRuns.h"
#include "texts/Translation.h"
#include "update/FirmwareImages.h"
#include "update/FirmwareUpdate.h"
#include "update/IntelHex.h"
#include "update/UpdateTexts.h"

namespace nalvik::cli {

using front::DeviceLine;
using front::SomeDeviceUnreadable;

namespace {

// value in capital hex digits, at least digits of them.
std::string Hex(unsigned value, int digits) {
    // The width is a minimum passed through the asterisk: 1A with four digits gives "001A", and a
    // longer value is not cut to the width.
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// Indented to stand under the heading the caller has just written; an empty list writes nothing.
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
            // Callers treat any nonzero status as a reason to leave, so ExitCompleted has to be
            // zero.
            return ExitCompleted;
        case front::TOpenKind::SeveralAdapters:
            view.Note("nalvik-flash: " + Tr("several adapters are plugged in; choose one with "
                                            "--serial SN (or --port PATH):"));
            NoteDevices(outcome.Adapters, view);
            return ExitUsage;
        case front::TOpenKind::UnknownSerial:
            // With none plugged in, no adapter could be opened; among others, the number is a
            // mistake in the command.
            view.Note(
                "nalvik-flash: " +
                (outcome.Adapters.empty()
                     ? Tr("no adapter has the serial number \"{1}\"; no adapter is plugged in",
                          {backend.Serial})
                     : Tr("no adapter has the serial number \"{1}\"; the adapters are:",
                          {backend.Serial})));
            NoteDevices(outcome.Adapters, view);
            // The status follows the same distinction as the text: with no adapter present it is
            // the hardware that is missing, otherwise the command names the wrong one.
            return outcome.Adapters.empty() ? ExitNoAdapter : ExitUsage;
        case front::TOpenKind::NotFound:
        case front::TOpenKind::CannotOpen:
            break;
    }
    // Reached by NotFound and CannotOpen alone; OpenFailureNote words both from the outcome.
    view.Note("nalvik-flash: " + OpenFailureNote(outcome));
    return ExitNoAdapter;
}

// Stand-in images go into a real module only when the user insists; true when refused, said.
bool RefusesStandIns(bool simulate, const TProgramArgs& args, TConsoleView& view) {
    // Depends on three things: whether the adapter is simulated, whether the user insisted, and
    // which images this build carries.
    if (!RefusesToProgram(simulate, args.AllowTestImages, UsesStandInImages())) return false;
    view.Note("nalvik-flash: " +
              Tr("this build carries stand-in firmware images, which would ruin a real "
                 "module; it programs only the simulated one (--simulate). Build with the "
                 "real images (see firmware/README.md), or give --allow-test-images to write "
                 "the stand-ins anyway, e.g. into a module on a test bench."));
    return true;
}

// Whether the configuration of inputs and outputs is kept, as the window's warning says it:
// said with --yes, otherwise asked; true to go on.
bool Confirmed(const TProgramArgs& args, TConsoleView& view) {
    // The warning depends on --factory-outputs, so the user agrees to what this very run will do
    // to the configuration.
    const char* warning =
        args.FactoryOutputs ? front::texts::OutputsNotKept() : front::texts::OutputsKept();
    // --yes drops only the question; the warning is still written, so it can be read among the
    // notes.
    if (args.Yes) {
        view.Note(warning);
        return true;
    }
    if (view.AskOkCancel(warning)) return true;
    view.Note("nalvik-flash: " + Tr("programming not started"));
    return false;
}

}  // namespace

int RunBenchCommand(const TBenchPlan& plan, const TProgramArgs* programArgs, TBenchScreen& screen,
                    TConsoleView& view, TLogFile* logFile) {
    // Checked first, so that nobody is asked to confirm a bench without adapters.
    if (plan.Serials.empty() && plan.Ports.empty()) {
        view.Note("nalvik-flash: " + Tr("no adapter found; is it plugged in?"));
        return ExitNoAdapter;
    }
    // Answers are read from the descriptor itself once the runs start: nothing may wait in a
    // buffer of the confirmation's.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    if (programArgs) {
        if (RefusesStandIns(false, *programArgs, view)) return ExitUsage;
        if (!Confirmed(*programArgs, view)) return ExitNotCompleted;
    }
    return RunBench(plan, TSupervision{}, screen, view, logFile);
}

// Ends with BoardCode as QueryMode left it, so the job's end has to be built after the query.
int RunQuery(const TBackendChoice& backend, TConsoleView& view) {
    front::TAdapterSession session(AdapterChoice(backend));
    // Leaving here means no job has been begun, so a failed opening is not recorded as one.
    if (const int status = OpenAdapter(session, backend, view)) return status;
    TRecordedJob job("query", backend, false, view);
    TFirmwareUpdate update(session.Adapter(), view);
    const TRunOutcome outcome = update.QueryMode();
    view.ReportOutcome(outcome);
    job.End(front::QueryJobEnd(outcome, update.BoardCode));
    return outcome == TRunOutcome::Completed ? ExitCompleted : ExitNotCompleted;
}

int RunProgram(const TBackendChoice& backend, const TProgramArgs& args, TConsoleView& view) {
    if (RefusesStandIns(backend.Simulate, args, view)) return ExitUsage;
    front::TAdapterSession session(AdapterChoice(backend));
    // Set up before the adapter is opened, so that the watch is already in place when it opens.
    // The callback holds a reference to view, which belongs to the caller and outlives the
    // session.
    WatchForLoss(session.Adapter(), [&view] { view.PostNote(AdapterLostNote()); });
    if (const int status = OpenAdapter(session, backend, view)) return status;

    if (!Confirmed(args, view)) return ExitNotCompleted;
    TRecordedJob job("program", backend, args.FactoryOutputs, view);
    TFirmwareUpdate update(session.Adapter(), view);
    // The stop token lets the view end the run early; that comes back as an outcome other than
    // Completed and is handled below like other endings.
    const TProgramResult result =
        update.ProgramModule({.FactoryOutputs = args.FactoryOutputs}, view.StopToken());
    // The progress display is closed before further lines are written, so that they do not mix
    // with it.
    view.FinishProgress();
    if (result.Outcome != TRunOutcome::Completed) view.AddLogLine(front::HowTheRunEnded(result));
    view.ReportOutcome(result.Outcome);
    job.End(front::ProgramJobEnd(result, update.BoardCode));
    return result.Outcome == TRunOutcome::Completed ? ExitCompleted : ExitNotCompleted;
}

// Succeeds only when the comparison ran to its end and found nothing: a finished verify with
// differences also returns ExitNotCompleted, so a script can rely on the status alone.
int RunVerify(const TBackendChoice& backend, bool factoryOutputs, TConsoleView& view) {
    front::TAdapterSession session(AdapterChoice(backend));
    WatchForLoss(session.Adapter(), [&view] { view.PostNote(AdapterLostNote()); });
    if (const int status = OpenAdapter(session, backend, view)) return status;
    TRecordedJob job("verify", backend, factoryOutputs, view);
    TFirmwareUpdate update(session.Adapter(), view);
    // Set before VerifyModule starts, since progress is reported while it runs.
    view.SetProgressPlace(VerifyPlace);
    const TVerifyResult result =
        update.VerifyModule({.FactoryOutputs = factoryOutputs}, view.StopToken());
    view.FinishProgress();
    view.ReportOutcome(result.Outcome);

    // Listed whatever the outcome, so the differences found before an early end are still shown.
    const std::vector<TAddressRange>& differences = result.Differences;
    for (const TAddressRange& range : differences)
        view.AddLogLine(Tr("{1}-{2} differs", {Hex(range.First, 4), Hex(range.Last, 4)}));
    const bool completed = result.Outcome == TRunOutcome::Completed;
    const std::string board = Hex(result.Board, 2);
    // The outcome is tested before the list: an empty list from a run that stopped early does not
    // show that the module matches.
    if (!completed) {
        view.AddLogLine(Tr("verify ended before the end ({1})", {RunOutcomeName(result.Outcome)}));
    } else if (differences.empty()) {
        view.AddLogLine(Tr("the module matches the image for V{1}", {board}));
    } else {
        // The number counts ranges, not bytes: F400-F4FF and F600-F600 make 2.
        view.AddLogLine(Tr("ranges that differ from the image for V{1}: {2}",
                           {board, std::to_string(differences.size())}));
    }
    job.End(front::VerifyJobEnd(result));
    return completed && differences.empty() ? ExitCompleted : ExitNotCompleted;
}

int RunRead(const TBackendChoice& backend, const TReadArgs& args, TConsoleView& view) {
    // Two comparisons are enough: with --to at most FFFF and --from not above it, --from is in
    // range as well. Equal addresses are allowed and mean a single byte, as --to is included.
    if (args.From > args.To || args.To > 0xFFFF) {
        view.Note("nalvik-flash: " +
                  Tr("--from must not lie above --to, and both within 0000 to FFFF"));
        return ExitUsage;
    }
    // Checked before the adapter is opened, so that an unusable output path is reported at once
    // and not after a whole read.
    if (const std::string problem = OutputFileProblem(args.Output, args.Force); !problem.empty()) {
        view.Note("nalvik-flash: " + problem);
        return ExitUsage;
    }
    front::TAdapterSession session(AdapterChoice(backend));
    WatchForLoss(session.Adapter(), [&view] { view.PostNote(AdapterLostNote()); });
    if (const int status = OpenAdapter(session, backend, view)) return status;
    TRecordedJob job("read", backend, false, view);
    TFirmwareUpdate update(session.Adapter(), view);
    // Progress comes as an offset from the start of the read and is shown as an address: with
    // --from 1100, offset 20 hex is shown at 1120. The start is captured by value, so the function
    // does not depend on args.
    view.SetProgressPlace([from = args.From](int position, int) {
        return TProgressPlace{"read", from + static_cast<std::uint32_t>(position)};
    });
    const TReadResult result = update.ReadMemory(args.From, args.To, view.StopToken());
    view.FinishProgress();

    // Bytes from an incomplete read are not written, so a file made by this command holds the
    // whole range asked for.
    if (result.Outcome != TRunOutcome::Completed) {
        view.AddLogLine(Tr("read ended before the end ({1}); no file written",
                           {RunOutcomeName(result.Outcome)}));
        job.End(front::ReadJobEnd(result, false));
        return ExitNotCompleted;
    }
    std::string whyNot;
    // args.Force is passed again because the file may have appeared since the check at the start,
    // while the module was being read.
    const bool written =
        WriteWholeFile(args.Output, WriteIntelHex(args.From, result.Bytes), args.Force, whyNot);
    if (written)
        view.AddLogLine(
            Tr("{1}-{2} of the V{3} module read into {4}",
               {Hex(args.From, 4), Hex(args.To, 4), Hex(result.Board, 2), args.Output}));
    else
        view.Note("nalvik-flash: " + whyNot);
    // Ended only after the write, so that the job's record can tell a read that was saved from one
    // whose file failed. The exit status makes the same distinction.
    job.End(front::ReadJobEnd(result, written));
    return written ? ExitCompleted : ExitNotCompleted;
}

int RunMonitor(const TBackendChoice& backend, TConsoleView& view) {
    front::TAdapterSession session(AdapterChoice(backend));
    TMonitor monitor(session, stdout, view);
    if (const int status = OpenAdapter(session, backend, view)) return status;
    view.Note("nalvik-flash: " + Tr("monitoring the bus; press Ctrl-C to stop"));
    // InterruptRequested is handed over as the function that tells when to stop. Ctrl-C is the
    // normal way out, hence ExitCompleted below.
    monitor.Run(InterruptRequested);
    return ExitCompleted;
}

// The devices go out as log lines and the explanations as notes, which keeps the list itself apart
// from the advice. The status is ExitCompleted even when nothing is found, because an empty list
// is also an answer.
int RunList(const TBackendChoice& backend, TConsoleView& view) {
    const front::TAdapterSession session(AdapterChoice(backend));
    const std::vector<TListedDevice> devices = session.Candidates();
    for (const TListedDevice& device : devices) view.AddLogLine(DeviceLine(device));
    // Which of them a command without --serial or --port would take: the first adapter in the
    // search's order, unless there are several.
    const auto taken = std::find_if(devices.begin(), devices.end(), [](const TListedDevice& d) {
        // The description must be equal in full, the same text AdapterCount is given below, so
        // both speak of the same devices.
        return d.Device.Description == AdapterDescription;
    });
    // Asked before taken is used: with several adapters taken points at the first of them, yet a
    // command would refuse to choose it.
    if (front::AdapterCount(devices, AdapterDescription) > 1) {
        view.Note("nalvik-flash: " + Tr("several adapters: a command without --serial or --port "
                                        "refuses to guess between them"));
    } else if (taken != devices.end()) {
        view.Note("nalvik-flash: " +
                  Tr("a command without --serial or --port takes: {1}", {DeviceLine(*taken)}));
    } else if (devices.empty()) {
        view.Note("nalvik-flash: " + Tr("no adapter found; is it plugged in?"));
    } else {
        // A serial port whose description the system does not know may still be the adapter.
        view.Note("nalvik-flash: " +
                  Tr("none of these is the adapter \"{1}\" by its description, so a command "
                     "without --port finds no adapter; is it plugged in? Where it is one of these "
                     "serial ports, name that port: --port {2}",
                     {AdapterDescription, SerialDeviceExample}));
    }
    // Independent of the cases above, so this advice can follow any of them, for instance the note
    // that none of the devices is the adapter by its description.
    if (SomeDeviceUnreadable(devices)) {
        view.Note("nalvik-flash: " +
                  Tr("a device without a description could not be read, for want of permission "
                     "most often; it may be the adapter: install the udev rule (see README), then "
                     "unplug the adapter and plug it in again"));
    }
    return ExitCompleted;
}

}  // namespace nalvik::cli
