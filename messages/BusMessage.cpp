#include "messages/BusMessage.h"

#include <algorithm>
#include <cstring>

namespace nalvik {

void TLanMsg::AssignFrom(const TLanMsg& source) {
    Src = source.Src;
    Dst = source.Dst;
    Cmd = source.Cmd;
    DataLen = source.DataLen;
    const int count = std::min<int>(DataLen, MaxDataLen);
    std::copy_n(source.Data.begin(), count, Data.begin());
    IsReply = source.IsReply;
    ReplyWanted = source.ReplyWanted;
}

bool TLanMsg::Unpack(const std::uint8_t* payload, std::uint8_t length) {
    Data.fill(0);
    Src = payload[0] >> 3;
    IsReply = (payload[0] >> 2) & 1;
    if ((payload[0] & 0x02) == 0) {
        // Addressed form: the length field decides how many data bytes there are.
        Dst = payload[1] >> 3;
        DataLen = payload[1] & 7;
        if (payload[0] & 0x01) DataLen |= 8;
        if (DataLen > MaxDataLen) return false;
        Cmd = payload[2] & 0x7F;
        ReplyWanted = payload[2] >> 7;
        // A frame that carries fewer data bytes than its length field claims is refused: the
        // missing bytes would come from whatever an earlier frame left in the buffer.
        if (length < DataLen + 3) return false;
        std::copy_n(payload + 3, DataLen, Data.begin());
        return true;
    }
    // Short form: the data run to the end of the payload. A 17-byte payload would carry 15 data
    // bytes, one more than a message holds; it is refused like an addressed length of 15, with
    // the fields read so far kept and DataLen telling how many bytes it claimed.
    Dst = 0;
    Cmd = payload[1] & 0x7F;
    ReplyWanted = payload[1] >> 7;
    DataLen = static_cast<std::uint8_t>(length - 2);
    if (DataLen > MaxDataLen) return false;
    std::copy_n(payload + 2, DataLen, Data.begin());
    return true;
}

bool PackMessage(bool isReply, bool replyWanted, std::uint8_t src, std::uint8_t dst,
                 std::uint8_t cmd, std::uint8_t dataLen, const std::uint8_t* data,
                 std::uint8_t* out) {
    std::memset(out, 0, MaxPackedLen);
    out[0] = static_cast<std::uint8_t>(src << 3);
    if (isReply) out[0] |= 0x04;
    if (dst == 0) {
        out[0] |= 0x02;
        if (dataLen > MaxShortFormData) return false;
        out[1] = cmd;
        if (replyWanted) out[1] |= 0x80;
        std::copy_n(data, dataLen, out + 2);
        return true;
    }
    if (dataLen > 7) out[0] |= 0x01;
    out[1] = static_cast<std::uint8_t>(dst << 3);
    if (dataLen > MaxDataLen) return false;
    out[1] |= dataLen & 7;
    out[2] = cmd;
    if (replyWanted) out[2] |= 0x80;
    std::copy_n(data, dataLen, out + 3);
    return true;
}

bool MatchesRequest(const TLanMsg& incoming, const TLanMsg& request) {
    return incoming.Src == request.Dst && incoming.Dst == request.Src &&
           incoming.Cmd == request.Cmd && (!request.ReplyWanted || incoming.IsReply);
}

}  // namespace nalvik
