// The adapter connection's status codes and their texts; every status report carries both.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nalvik {

namespace Status {
constexpr std::uint8_t NoAnswer = 0;  // %s: the receiver's node name
constexpr std::uint8_t SendFailed = 1;
constexpr std::uint8_t AdapterNotFound = 2;
constexpr std::uint8_t BadFormat = 6;
constexpr std::uint8_t TooLong = 8;
constexpr std::uint8_t AdapterFound = 10;
}  // namespace Status

extern const std::array<const char*, 13> StatusTexts;

// The text of a status code in the user's language, with its %s filled by the argument.
std::string FormatStatus(std::uint8_t code, std::string_view argument = {});

}  // namespace nalvik
