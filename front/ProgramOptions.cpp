/*
 * Turns the window program's command line into options, and those into the adapter choice and the
 * setup for bench runs. Parsing prints nothing itself: help and errors come back as text with an
 * exit code, for the caller to show. AdapterChoice and BenchSetup then each take the part of the
 * options that concerns them.
 */
#include "front/ProgramOptions.h"

#include <CLI/CLI.hpp>

#include <sstream>

#include "front/AdapterOptions.h"

namespace nalvik::front {

TParsedOptions ParseProgramOptions(int argc, const char* const* argv) {
    TProgramOptions options;
    CLI::App app(
        "Puts new firmware into the main module of the Nalvik vehicle security system "
        "through the USB bus adapter.\nWithout options the adapter \"Tavrin USB "
        "adapter\" is looked for through libusb, then among the serial devices.",
        "nalvik-programmer");
    app.add_flag("--simulate", options.Simulate, "Work with a simulated adapter and main module");
    auto* port = app.add_option("--port", options.Port,
                                "Use the adapter's serial device at PATH (e.g. /dev/ttyUSB0)")
                     ->check(DevicePath())
                     ->option_text("PATH");
    auto* serial = app.add_option("--serial", options.Serial,
                                  "Use the adapter with the USB serial number SN, when several "
                                  "are plugged in")
                       ->check(SerialNumber())
                       ->option_text("SN");
    // CLI11 applies the exclusion both ways, so the two options together are a usage error in
    // either order.
    port->excludes(serial);
    app.add_option("--bench-port", options.BenchPorts,
                   "For \"Несколько модулей\": an adapter's serial device at PATH besides those "
                   "found; repeat for each")
        ->check(DevicePath())
        ->option_text("PATH");
    app.add_flag("--allow-test-images", options.AllowTestImages,
                 "Program a real module although this build carries stand-in images (they "
                 "ruin a real module)");
    // For scripts/screenshots: pictures of the windows, then exit.
    app.add_option("--screenshot-dir", options.ScreenshotDir)->group("");

    TParsedOptions result;
    try {
        // parse throws for --help as well as for errors, so both end in the handler below.
        app.parse(argc, argv);
        // Checked here rather than declared, so that the help stays plain.
        if (options.Simulate && !options.Port.empty())
            throw CLI::ExcludesError("--simulate", "--port");
        // Pictures are taken only of the simulated world: --screenshot-dir without --simulate is a
        // usage error and gives exit code 2.
        if (!options.ScreenshotDir.empty() && !options.Simulate)
            throw CLI::RequiresError("--screenshot-dir", "--simulate");
        // Copied only after the checks have passed, so a refused command line never hands over
        // half-filled options.
        result.Options = options;
    } catch (const CLI::ParseError& error) {
        // One stream serves for both help and errors, so Output holds whichever it was. CLI11's
        // various nonzero codes are all reduced to 2.
        std::ostringstream out;
        // 0 after the help; 2 for a usage error, as nalvik-flash does.
        result.ExitCode = app.exit(error, out, out) == 0 ? 0 : 2;
        result.Output = out.str();
    }
    return result;
}

TAdapterChoice AdapterChoice(const TProgramOptions& options) {
    TAdapterChoice choice;
    // Both stay empty when neither option was given.
    choice.Port = options.Port;
    choice.Serial = options.Serial;
    if (options.Simulate) {
        sim::TSimOptions world;
        world.NodeInterval = std::chrono::milliseconds(1000);
        // On in a normal simulated session, off when --screenshot-dir is given.
        world.LineDelay = options.ScreenshotDir.empty();
        choice.Simulate = world;
    }
    return choice;
}

// Sets up the command-line program that is found beside this one. The two switches go into
// separate lists: with both given, RunOptions holds "--simulate" and ProgramOptions
// "--allow-test-images". The port and serial options are not carried over.
TBenchSetup BenchSetup(const TProgramOptions& options, const std::string& windowProgram) {
    TBenchSetup setup;
    setup.Program = FlashProgramBeside(windowProgram);
    if (options.Simulate) setup.RunOptions = {"--simulate"};
    if (options.AllowTestImages) setup.ProgramOptions = {"--allow-test-images"};
    return setup;
}

}  // namespace nalvik::front
