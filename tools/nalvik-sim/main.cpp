// nalvik-sim: the simulated adapter, bus and main module behind a pseudo-terminal, so that the
// programs' real serial backend (--port), a person, or another tool can talk to it through an
// operating-system serial device. Prints the device's path on the first line of stdout.
#include <CLI/CLI.hpp>

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "cli/SimCommandLine.h"
#include "sim/SimWorld.h"
#include "tools/nalvik-sim/PseudoTerminal.h"

using namespace nalvik;

namespace {

bool WriteFlash(sim::TSimWorld& world, const std::string& path) {
    const auto flash = world.Locked([](sim::TSimWorld& w) { return w.MainModule.Flash; });
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(flash.data()),
              static_cast<std::streamsize>(flash.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(
        "nalvik-sim: the simulated adapter \"Tavrin USB adapter\" with its bus and main module "
        "behind a pseudo-terminal.\nPrints the terminal's path (e.g. /dev/pts/3) on the first "
        "line of stdout and serves it until Ctrl-C or SIGTERM.\nTry: nalvik-flash program --port "
        "$(path) --allow-test-images",
        "nalvik-sim");
    cli::TSimArgs args;
    cli::AddSimulatorOptions(app, args);
    std::string flashOut;
    app.add_option("--flash-out", flashOut,
                   "On exit, write the module's 64 KiB flash to this file");
    CLI11_PARSE(app, argc, argv);

    // Ctrl-C and SIGTERM are blocked in every thread (the world's threads inherit the mask) and
    // collected by the serving loop between two reads, at most 200 ms late: no handler runs at an
    // arbitrary point of whichever thread the system picks. (With a handler, ThreadSanitizer's
    // deferred delivery lost about one stop request in a few hundred.)
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    const auto stopRequested = [&stops] {
        const timespec now{};
        return sigtimedwait(&stops, nullptr, &now) > 0;
    };
    std::signal(SIGPIPE, SIG_IGN);

    try {
        sim::TPseudoTerminal terminal;
        sim::TSimWorld world(cli::MakeSimOptions(args));
        world.ConnectExternalPc(
            [&terminal](const std::uint8_t* bytes, int count) { terminal.Write(bytes, count); });
        std::cout << terminal.SlavePath() << std::endl;
        std::cerr << "nalvik-sim: serving on " << terminal.SlavePath() << "; Ctrl-C stops\n";

        std::uint8_t buffer[256];
        while (!stopRequested()) {
            const int n = terminal.Read(buffer, sizeof buffer, 200);
            if (n > 0) world.ReceiveFromPc(buffer, n);
        }
        world.ConnectExternalPc(nullptr);
        if (!flashOut.empty() && !WriteFlash(world, flashOut)) {
            std::cerr << "nalvik-sim: cannot write " << flashOut << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "nalvik-sim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
