// One bus message for a test, in a line: the fields that matter, DataLen from the data given.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "messages/BusMessage.h"

namespace nalvik::test {

// A message from src to dst (0: all) with command cmd, the given data bytes (DataLen is their
// number; the bytes beyond stay 0) and the reply-wanted flag.
inline TLanMsg Msg(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd,
                   const std::vector<std::uint8_t>& data = {}, bool replyWanted = false) {
    if (data.size() > MaxDataLen)
        throw std::length_error("a bus message holds at most 14 data bytes");
    TLanMsg m;
    m.Src = src;
    m.Dst = dst;
    m.Cmd = cmd;
    m.ReplyWanted = replyWanted;
    m.DataLen = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), m.Data.begin());
    return m;
}

// An answer from src to the PC (node 1) to a request with command cmd, carrying the given bytes.
inline TLanMsg Answer(std::uint8_t src, std::uint8_t cmd, const std::vector<std::uint8_t>& data) {
    TLanMsg m = Msg(src, 1, cmd, data);
    m.IsReply = 1;
    return m;
}

}  // namespace nalvik::test
