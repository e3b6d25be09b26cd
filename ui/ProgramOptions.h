// The window program's command line: which backend opens the adapter, and the guard against
// writing the stand-in firmware images into a real module.
#pragma once

#include <optional>
#include <string>

namespace nalvik {

struct TProgramOptions {
    bool Simulate = false;         // --simulate: the simulated adapter and main module
    std::string Port;              // --port PATH: the serial device at PATH
    bool AllowTestImages = false;  // --allow-test-images
    std::string ScreenshotDir;     // hidden --screenshot-dir DIR, for scripts/screenshots
};

struct TParsedOptions {
    std::optional<TProgramOptions> Options;  // empty: exit with ExitCode
    int ExitCode = 0;
    std::string Output;  // the help (exit code 0) or the error, for the terminal
};

TParsedOptions ParseProgramOptions(int argc, const char* const* argv);

inline constexpr const char* StandInRefusalText =
    "В эту сборку программы встроены тестовые образы прошивки, а не настоящие. Тестовый образ, "
    "записанный в настоящий модуль, выведет его из строя, поэтому такая сборка работает только "
    "с имитацией модуля.\n\n"
    "Запустите программу с ключом --simulate или соберите её с настоящими образами прошивки.";

}  // namespace nalvik
