// Program start: the main window first, with the warning dialog hidden, then the adapter session
// and the window logic over the window, then the event loop until the main window closes.
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "front/AdapterSession.h"
#include "front/ProgramOptions.h"
#include "front/WindowLogic.h"
#include "front/WindowRecords.h"
#include "front/WindowTexts.h"
#include "platform/Processor.h"
#include "platform/StandardStreams.h"
#include "records/DataFolder.h"
#include "runs/ChildRuns.h"
#include "texts/Translation.h"
#include "ui/qt/ApplicationSetup.h"
#include "ui/qt/ErrorBox.h"
#include "ui/qt/MainWindow.h"
#include "ui/qt/QtBenchSkin.h"
#include "ui/qt/QtJournalSkin.h"
#include "ui/qt/Screenshots.h"
#include "update/FirmwareImages.h"

using namespace nalvik;
using namespace nalvik::front;

namespace {

int RunWindows(QApplication& application, const TProgramOptions& options) {
    // The window's pump runs the adapter's notifications: it comes first and goes last.
    TMainWindow window;
    TAdapterSession session(AdapterChoice(options));
    TWindowLogic logic(window, session);
    TQtJournalSkin journalSkin(window);
    TWindowRecords jobRecords(logic, journalSkin, AdapterChoice(options),
                              records::StationDatabase());
    TQtBenchSkin benchSkin(window);
    TBenchLogic bench(benchSkin, BenchSetup(options, cli::ThisProgram()),
                      [&] { return BenchAdapters(session.Candidates(), options.BenchPorts); });
    bench.SetRunObserver([&](bool running) { jobRecords.Journal().RunChanged(running); });
    logic.AttachBench(bench);
    window.Attach(logic);
    journalSkin.Attach(jobRecords.Journal());
    benchSkin.Attach(logic, bench);
    logic.Start();
    window.show();

    if (!options.ScreenshotDir.empty()) {
        QTimer::singleShot(0, &window, [&] {
            const QString failure =
                TakeScreenshots(window, benchSkin, QString::fromStdString(options.ScreenshotDir));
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
    ChooseTranslation();      // the user's language, before any text is shown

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
        ShowErrorBox(nullptr, QString::fromUtf8(texts::StandInRefusalText()), false);
        return 1;
    }
    return RunWindows(application, *parsed.Options);
}
