// One bus message (TLanMsg), its two packed layouts on the bus, and the answer test.
#pragma once

#include <array>
#include <cstdint>

namespace nalvik {

constexpr int MaxDataLen = 14;       // data bytes of one message
constexpr int MaxPackedLen = 17;     // packed bytes of one message (addressed form, 14 data bytes)
constexpr int MaxShortFormData = 2;  // data bytes that PackMessage puts into the broadcast form

using TPackedBuffer = std::array<std::uint8_t, MaxPackedLen>;

class TLanMsg {
public:
    // Copies Src, Dst, Cmd, DataLen, the first DataLen data bytes and both flags; the data bytes
    // from DataLen on keep their former values.
    void AssignFrom(const TLanMsg& source);

    // Fills the message from packed bytes (the 17-byte payload buffer and its length, 2 to 17).
    // False when the addressed form's length field reads 15 or claims more data bytes than the
    // payload carries, or when a broadcast carries more data bytes than a message holds; see
    // BusMessage.cpp for what the message then holds.
    bool Unpack(const std::uint8_t* payload, std::uint8_t length);

    // The first data byte, whatever DataLen is.
    std::uint8_t FirstDataByte() const { return Data[0]; }

    std::uint8_t IsReply = 0;
    std::uint8_t ReplyWanted = 0;
    std::uint8_t Src = 0;
    std::uint8_t Dst = 0;
    std::uint8_t Cmd = 0;
    std::array<std::uint8_t, MaxDataLen> Data{};
    std::uint8_t DataLen = 0;
};

// Packs a message into the 17-byte output: the short form when dst is 0, else the addressed form.
// False when the data do not fit the form (more than 2 bytes in the short form, more than 14 in
// the addressed one); the output then holds the header bytes written before the test.
bool PackMessage(bool isReply, bool replyWanted, std::uint8_t src, std::uint8_t dst,
                 std::uint8_t cmd, std::uint8_t dataLen, const std::uint8_t* data,
                 std::uint8_t* out);

// Number of packed bytes of a message with these fields.
constexpr int PackedLength(std::uint8_t dst, std::uint8_t dataLen) {
    return dst == 0 ? dataLen + 2 : dataLen + 3;
}

// True when the incoming message answers the request: it comes from the request's receiver,
// goes to its sender, carries its command and, if the request wants an answer, is a reply.
bool MatchesRequest(const TLanMsg& incoming, const TLanMsg& request);

}  // namespace nalvik
