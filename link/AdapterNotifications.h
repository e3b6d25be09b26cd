// The notifications that the adapter connection posts to its hidden window.
#pragma once

#include <cstdint>

namespace nalvik {

constexpr std::uint32_t WM_USER = 0x400;
constexpr std::uint32_t WM_LANMSG = WM_USER + 100;     // one message waits in the received queue
constexpr std::uint32_t WM_RECONNECT = WM_USER + 102;  // clear Suspended and connect again

}  // namespace nalvik
