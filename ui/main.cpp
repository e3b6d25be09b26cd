// Program start: the main window first, then the warning dialog and the change-log window, both
// hidden, then the event loop until the main window closes.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

#include "front/ProgramOptions.h"
#include "front/WindowTexts.h"
#include "link/driver/DeviceChoice.h"
#include "link/uAdapter.h"
#include "platform/Processor.h"
#include "platform/StandardStreams.h"
#include "sim/SimWorld.h"
#include "ui/ApplicationSetup.h"
#include "ui/ErrorBox.h"
#include "ui/Screenshots.h"
#include "ui/Unit1.h"
#include "ui/WarnForm.h"
#include "ui/uChangesForm.h"
#include "update/FirmwareImages.h"

using namespace nalvik;
using namespace nalvik::front;

namespace {

// The simulated world of --simulate: other units speak now and then, as on a real bus.
// Screenshots do not wait for a serial line; the demonstration takes as long as a real module
// would.
std::unique_ptr<sim::TSimWorld> SimulatedWorld(const TProgramOptions& options) {
    if (!options.Simulate) return nullptr;
    sim::TSimOptions world;
    world.NodeInterval = std::chrono::milliseconds(1000);
    world.LineDelay = options.ScreenshotDir.empty();
    return std::make_unique<sim::TSimWorld>(world);
}

int RunWindows(QApplication& application, const TProgramOptions& options, bool standInImages) {
    // Before the main window, which connects at once.
    const std::unique_ptr<sim::TSimWorld> world = SimulatedWorld(options);
    std::optional<TBackend> simulator = world ? std::optional(world->Backend()) : std::nullopt;
    TBackendTable table = PlatformBackends();
    if (simulator) table.push_back(*simulator);
    const TDeviceChoice choice(std::move(table),
                               FrontEndRequest(simulator, options.Port, options.Serial));

    TForm1 form1;
    form1.setWindowTitle(ProgramTitle(standInImages));
    // The window says nothing about the adapter at start; a terminal, if any, learns why it
    // did not open.
    if (const std::string& why = form1.Connection().LastOpenFailure(); !why.empty())
        std::fprintf(stderr, "nalvik-programmer: %s\n", why.c_str());
    TForm2 form2(form1);
    form1.SetWarningDialog(&form2);
    form1.SetChangesForm(std::make_unique<TChangesForm>());
    form1.show();

    if (!options.ScreenshotDir.empty()) {
        QTimer::singleShot(0, &form1, [&] {
            const QString failure =
                TakeScreenshots(form1, form2, QString::fromStdString(options.ScreenshotDir));
            if (!failure.isEmpty())
                std::fprintf(stderr, "nalvik-programmer: %s\n", qPrintable(failure));
            application.exit(failure.isEmpty() ? 0 : 1);
        });
    }
    return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
    SecureStandardStreams();  // before anything opens a file, the toolkit's own included
    KeepToOneProcessor();     // before any thread exists, the toolkit's included

    // Parsed before the application object exists, so that --help works without a display.
    const TParsedOptions parsed = ParseProgramOptions(argc, argv);
    if (!parsed.Options) {
        std::fputs(parsed.Output.c_str(), parsed.ExitCode == 0 ? stdout : stderr);
        return parsed.ExitCode;
    }

    // Qt's own command-line options are not taken: the arguments were the program's.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    const bool standInImages = UsesStandInImages();
    if (!SetUpApplication(application, standInImages))
        std::fputs(
            "nalvik-programmer: Qt's Russian translations are missing (Debian package "
            "qt6-translations-l10n): its buttons and menus speak English\n",
            stderr);

    if (RefusesToProgram(parsed.Options->Simulate, parsed.Options->AllowTestImages,
                         standInImages)) {
        ShowErrorBox(nullptr, QString::fromUtf8(texts::StandInRefusalText), false);
        return 1;
    }
    return RunWindows(application, *parsed.Options, standInImages);
}
