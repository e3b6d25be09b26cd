// The check of --port, shared by both programs: an empty path is a mistake in the command (an
// unset shell variable, most often), never a request to search for the adapter.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace nalvik::cli {

inline CLI::Validator DevicePath() {
    return CLI::Validator(
        [](std::string& path) -> std::string {
            return path.empty() ? "needs the path of a serial device, e.g. /dev/ttyUSB0" : "";
        },
        "PATH");
}

}  // namespace nalvik::cli
