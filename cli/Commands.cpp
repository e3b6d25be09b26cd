#include "cli/Commands.h"

#include <cstdio>

#include "cli/Interrupt.h"
#include "cli/LossWatch.h"
#include "cli/Monitor.h"
#include "link/uAdapter.h"
#include "update/FirmwareImages.h"
#include "update/FirmwareUpdate.h"
#include "update/UpdateTexts.h"

namespace nalvik::cli {

namespace {

constexpr const char* ProgramWarning = "Конфигурация входов/выходов не сохранится!";

bool ConnectOrSay(TAdapterSession& session, TConsoleView& view) {
    std::string whyNot;
    if (session.Connect(whyNot)) return true;
    view.Note("nalvik-flash: cannot open the adapter: " + whyNot);
    return false;
}

}  // namespace

int RunQuery(const TBackendChoice& backend, TConsoleView& view) {
    TAdapterSession session(backend);
    if (!ConnectOrSay(session, view)) return ExitNoAdapter;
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
    TAdapterSession session(backend);
    WatchForLoss(session.Adapter(), [&view] { view.PostNote(AdapterLostNote); });
    if (!ConnectOrSay(session, view)) return ExitNoAdapter;

    if (args.Yes) {
        view.Note(ProgramWarning);
    } else if (!view.AskOkCancel(ProgramWarning)) {
        view.Note("nalvik-flash: programming not started");
        return ExitNotCompleted;
    }
    TFirmwareUpdate update(session.Adapter(), view);
    view.FactoryOutputs = args.FactoryOutputs;
    update.ProgramModule();
    view.FinishProgress();
    return update.Outcome() == TRunOutcome::Completed ? ExitCompleted : ExitNotCompleted;
}

int RunMonitor(const TBackendChoice& backend, TConsoleView& view) {
    TAdapterSession session(backend);
    TMonitor monitor(session.Adapter(), stdout, view);
    if (!ConnectOrSay(session, view)) return ExitNoAdapter;
    view.Note("nalvik-flash: monitoring the bus; press Ctrl-C to stop");
    monitor.Run(InterruptRequested);
    return ExitCompleted;
}

}  // namespace nalvik::cli
