// The checks of --port and --serial, shared by the command line and the window programs: an
// empty value is a mistake in the command (an unset shell variable, most often), never a request
// to search for the adapter.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace nalvik::front {

inline CLI::Validator DevicePath() {
    return CLI::Validator(
        [](std::string& path) -> std::string {
            return path.empty() ? "needs the path of a serial device, e.g. /dev/ttyUSB0" : "";
        },
        "PATH");
}

inline CLI::Validator SerialNumber() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return text.empty() ? "needs the adapter's serial number (see list)" : "";
        },
        "SN");
}

}  // namespace nalvik::front
