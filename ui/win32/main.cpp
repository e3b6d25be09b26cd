// Program start of the Win32 window program: the options, the main window and the warning
// dialog (hidden), the adapter session and the window logic, then the event loop until the main
// window closes.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "front/AdapterSession.h"
#include "front/ProgramOptions.h"
#include "front/WindowLogic.h"
#include "front/WindowRecords.h"
#include "front/WindowTexts.h"
#include "platform/Processor.h"
#include "platform/StandardStreams.h"
#include "platform/windows/WideText.h"
#include "records/DataFolder.h"
#include "runs/ChildRuns.h"
#include "texts/Translation.h"
#include "ui/win32/ErrorBox.h"
#include "ui/win32/MessageLoop.h"
#include "ui/win32/Win32BenchSkin.h"
#include "ui/win32/Win32JournalSkin.h"
#include "ui/win32/Win32Skin.h"
#include "update/FirmwareImages.h"

using namespace nalvik;

namespace {

// The arguments as UTF-8, whatever the system's code page.
std::vector<std::string> Arguments() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

// The rich edit's library stays loaded while the windows live.
struct TRichEditLibrary {
    HMODULE Module = LoadLibraryW(L"Msftedit.dll");
    ~TRichEditLibrary() {
        if (Module != nullptr) FreeLibrary(Module);
    }
};

int RunWindows(const front::TProgramOptions& options) {
    const TRichEditLibrary richEdit;
    win32::TWin32Skin skin;  // its windows first: the adapter's notifications wake its loop
    front::TAdapterSession session(front::AdapterChoice(options));
    front::TWindowLogic logic(skin, session);
    win32::TWin32JournalSkin journalSkin(skin.MainHandle());
    front::TWindowRecords jobRecords(logic, journalSkin, front::AdapterChoice(options),
                                     records::StationDatabase());
    win32::TWin32BenchSkin benchSkin(skin.MainHandle());
    front::TBenchLogic bench(benchSkin, front::BenchSetup(options, cli::ThisProgram()), [&] {
        return front::BenchAdapters(session.Candidates(), options.BenchPorts);
    });
    bench.SetRunObserver([&](bool running) { jobRecords.Journal().RunChanged(running); });
    logic.AttachBench(bench);
    skin.Attach(logic);
    journalSkin.Attach(jobRecords.Journal());
    benchSkin.Attach(logic, bench);
    logic.Start();
    // The window says nothing about the adapter at start; whoever started the program with an
    // error stream learns why it did not open.
    if (const front::TOpenOutcome failure = session.LastFailure(); !failure.Reason.empty())
        std::fprintf(stderr, "nalvik-programmer: %s\n", failure.Reason.c_str());
    skin.Show();
    return win32::RunMessageLoop();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    SecureStandardStreams();  // before anything opens a file
    KeepToOneProcessor();     // before any thread exists
    ChooseTranslation();      // the user's language, before any text is shown

    const std::vector<std::string> arguments = Arguments();
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    const front::TParsedOptions parsed =
        front::ParseProgramOptions(static_cast<int>(argv.size()), argv.data());
    if (!parsed.Options) {
        // A window program has no console: the help or the mistake shows in a box as well.
        std::fputs(parsed.Output.c_str(), parsed.ExitCode == 0 ? stdout : stderr);
        MessageBoxW(nullptr, Wide(parsed.Output).c_str(), L"nalvik-programmer",
                    parsed.ExitCode == 0 ? MB_ICONINFORMATION : MB_ICONERROR);
        return parsed.ExitCode;
    }

    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    if (RefusesToProgram(parsed.Options->Simulate, parsed.Options->AllowTestImages,
                         UsesStandInImages())) {
        win32::ShowErrorBox(nullptr, front::texts::StandInRefusalText(), false);
        return 1;
    }
    return RunWindows(*parsed.Options);
}
