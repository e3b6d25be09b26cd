// The error that Transact raises, instead of a status report, when it is set to raise one for a
// request nobody answered.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace nalvik {

class EAdapter : public std::runtime_error {
public:
    EAdapter(const std::string& message, std::uint8_t code)
        : std::runtime_error(message), Code(code) {}
    std::uint8_t Code;
};

}  // namespace nalvik
