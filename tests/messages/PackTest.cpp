/*
 * Checks how bus messages are turned into bytes and back, together with the small helpers around
 * them. A table of worked examples is packed, compared and unpacked again. Further tests pin what
 * a failed PackMessage leaves in the buffer and what a failed Unpack leaves in the message. The
 * rest covers copying a message, matching an answer to its request and the names of nodes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "messages/BusMessage.h"
#include "messages/NodeNames.h"
#include "tests/support/MessageBuilder.h"

using namespace nalvik;
using test::Msg;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Row {
    bool IsReply, ReplyWanted;
    std::uint8_t Src, Dst, Cmd;
    Bytes Data;
    // Rows that are expected to fail leave this empty and compare the buffer with bytes built in
    // the test.
    Bytes Packed;
};

Bytes Iota(int from, int count) {
    Bytes b;
    for (int i = 0; i < count; ++i) b.push_back(static_cast<std::uint8_t>(from + i));
    return b;
}

// clang-format off
const Row Rows[] = {
    {false, true, 1, 2, 122, {0x1D, 0, 0, 0}, {0x08, 0x14, 0xFA, 0x1D, 0x00, 0x00, 0x00}},
    {false, false, 1, 2, 119, {0x01}, {0x08, 0x11, 0x77, 0x01}},
    {false, false, 1, 0, 29, {0x11}, {0x0A, 0x1D, 0x11}},
    {true, false, 1, 2, 1, {}, {0x0C, 0x10, 0x01}},
    {true, false, 2, 1, 122, Iota(1, 9),
     {0x15, 0x09, 0x7A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}},
    {false, false, 2, 0, 7, {0x05, 0x01}, {0x12, 0x07, 0x05, 0x01}},
    {false, false, 1, 2, 83, Iota(0, 14),
     {0x09, 0x16, 0x53, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
      0x0C, 0x0D}},
    // Flags on a broadcast, and the length field at 7 and 8 data bytes.
    {true, true, 3, 0, 5, {}, {0x1E, 0x85}},
    {false, false, 1, 2, 9, Iota(0, 7), {0x08, 0x17, 0x09, 0, 1, 2, 3, 4, 5, 6}},
    {false, false, 1, 2, 9, Iota(0, 8), {0x09, 0x10, 0x09, 0, 1, 2, 3, 4, 5, 6, 7}},
};
// clang-format on

Bytes Pack(const Row& r, bool* ok = nullptr) {
    // The buffer is not initialised here, so the zeros expected after a failure have to be written
    // by PackMessage.
    std::uint8_t out[MaxPackedLen];
    const bool packed = PackMessage(r.IsReply, r.ReplyWanted, r.Src, r.Dst, r.Cmd,
                                    static_cast<std::uint8_t>(r.Data.size()), r.Data.data(), out);
    if (ok) *ok = packed;
    // After a failure the whole buffer is returned, so that a test can check the bytes behind the
    // header too.
    return Bytes(out, out + (packed ? PackedLength(r.Dst, static_cast<std::uint8_t>(r.Data.size()))
                                    : MaxPackedLen));
}

}  // namespace

// In the examples the first byte is Src times 8, plus 4 for a reply, 2 for a broadcast and 1 for a
// length of 8 or more. An addressed message adds a byte with Dst times 8 plus the low three bits
// of the length. The command follows, with bit 7 set when a reply is wanted. Thus 1 to 2 with
// command 122, four data bytes and a reply wanted starts 08 14 FA.
TEST(Pack, WorkedExamplesBothWays) {
    for (const auto& r : Rows) {
        SCOPED_TRACE(::testing::PrintToString(r.Packed));
        bool ok = false;
        EXPECT_EQ(Pack(r, &ok), r.Packed);
        EXPECT_TRUE(ok);

        std::uint8_t payload[MaxPackedLen] = {};
        std::copy(r.Packed.begin(), r.Packed.end(), payload);
        TLanMsg m;
        // The true length is passed along with the padded buffer. A broadcast has no length field,
        // so its data count follows from this number: 4 bytes less 2 of header give 2.
        ASSERT_TRUE(m.Unpack(payload, static_cast<std::uint8_t>(r.Packed.size())));
        EXPECT_EQ(m.Src, r.Src);
        EXPECT_EQ(m.Dst, r.Dst);
        EXPECT_EQ(m.Cmd, r.Cmd);
        EXPECT_EQ(m.IsReply, r.IsReply);
        EXPECT_EQ(m.ReplyWanted, r.ReplyWanted);
        EXPECT_EQ(Bytes(m.Data.begin(), m.Data.begin() + m.DataLen), r.Data);
        for (int i = m.DataLen; i < MaxDataLen; ++i) EXPECT_EQ(m.Data[i], 0) << "index " << i;
    }
}

TEST(Pack, OutOfRangeFieldsAndFailuresLeaveTheDocumentedBuffer) {
    // Addresses keep their low 5 bits; a command of 128 or more sets bit 7 on its own.
    EXPECT_EQ(Pack({false, false, 33, 34, 130, {}, {}}), (Bytes{0x08, 0x10, 0x82}));

    bool ok = true;
    const Bytes shortFail = Pack({true, false, 1, 0, 29, {1, 2, 3}, {}}, &ok);
    EXPECT_FALSE(ok);
    Bytes expected(MaxPackedLen, 0);
    // 0x0E is sender 1 (8) plus reply (4) plus broadcast (2). Only this byte was written before
    // the failure.
    expected[0] = 0x0E;
    EXPECT_EQ(shortFail, expected);

    const Bytes longFail = Pack({false, true, 1, 2, 83, Iota(0, 15), {}}, &ok);
    EXPECT_FALSE(ok);
    expected.assign(MaxPackedLen, 0);
    expected[0] = 0x09;
    // The length 15 shows only as its 8, the lowest bit of the first byte. The low three bits, 7,
    // are missing here: 0x10 is receiver 2 alone.
    expected[1] = 0x10;
    EXPECT_EQ(longFail, expected);
}

TEST(Unpack, EdgeCases) {
    std::uint8_t payload[MaxPackedLen] = {0x12, 0x07};
    TLanMsg m;
    // Old data in the message must not show through: a two-byte broadcast has no data, so
    // FirstDataByte gives 0 and not 0x77.
    m.Data.fill(0x77);
    ASSERT_TRUE(m.Unpack(payload, 2));
    EXPECT_EQ(m.DataLen, 0);
    EXPECT_EQ(m.Dst, 0);
    EXPECT_EQ(m.FirstDataByte(), 0);

    // An addressed length field that claims more than the frame carried is refused: the rest
    // of the buffer is stale. A frame that carries exactly what it claims is taken.
    const std::uint8_t addressed[MaxPackedLen] = {0x08, 0x13, 0x05, 0xA1, 0xA2, 0xA3, 0xEE};
    // 0x13 is receiver 2 with a length of 3. With three header bytes the frame needs 6 bytes, so 4
    // and 5 are too few.
    EXPECT_FALSE(m.Unpack(addressed, 4));
    EXPECT_FALSE(m.Unpack(addressed, 5));
    ASSERT_TRUE(m.Unpack(addressed, 6));
    EXPECT_EQ(m.DataLen, 3);
    EXPECT_EQ(m.Data[2], 0xA3);

    // Length field 15: refused; Cmd and ReplyWanted keep their values.
    m.Cmd = 99;
    m.ReplyWanted = 1;
    const std::uint8_t fifteen[MaxPackedLen] = {0x0D, 0x17, 0x05, 1, 2};
    EXPECT_FALSE(m.Unpack(fifteen, 5));
    // The first byte gives 8 and the second 7, so the length is 15. Fields read before the refusal
    // are already replaced while later ones are old, so a message must not be used after Unpack
    // returns false.
    EXPECT_EQ(m.DataLen, 15);
    EXPECT_EQ(m.Src, 1);
    EXPECT_EQ(m.IsReply, 1);
    EXPECT_EQ(m.Dst, 2);
    EXPECT_EQ(m.Cmd, 99);
    EXPECT_EQ(m.ReplyWanted, 1);
    EXPECT_EQ(m.FirstDataByte(), 0);

    // A 17-byte broadcast would hold 15 data bytes: refused rather than overflowing Data.
    std::uint8_t broadcast[MaxPackedLen];
    std::fill(std::begin(broadcast), std::end(broadcast), 0x33);
    broadcast[0] = 0x12;
    EXPECT_FALSE(m.Unpack(broadcast, 17));
    // 16 bytes less 2 of header are 14 data bytes, the most that Data can hold.
    EXPECT_TRUE(m.Unpack(broadcast, 16));
    EXPECT_EQ(m.DataLen, 14);
}

TEST(AssignFrom, CopiesOnlyTheSourcesDataBytes) {
    TLanMsg slot, source;
    for (int i = 0; i < 10; ++i) slot.Data[i] = static_cast<std::uint8_t>(0xA0 + i);
    slot.DataLen = 10;
    source.Src = 4;
    source.Dst = 1;
    source.Cmd = 7;
    source.IsReply = 1;
    source.DataLen = 3;
    source.Data = {1, 2, 3, 99, 99, 99, 99, 99, 99, 99};
    slot.AssignFrom(source);
    EXPECT_EQ(slot.Src, 4);
    EXPECT_EQ(slot.IsReply, 1);
    EXPECT_EQ(slot.DataLen, 3);
    // Bytes 3 to 9 keep the slot's old values, and the source's 99s stay behind. Readers must go
    // by DataLen, as what lies beyond it may belong to an earlier message.
    EXPECT_EQ(Bytes(slot.Data.begin(), slot.Data.begin() + 10),
              (Bytes{1, 2, 3, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9}));
}

TEST(MatchesRequest, AnswerTest) {
    TLanMsg request = Msg(1, 2, 122, {}, true);
    // An answer carries the request's addresses swapped and the same command.
    TLanMsg answer = Msg(2, 1, 122);
    answer.IsReply = 1;
    EXPECT_TRUE(MatchesRequest(answer, request));
    answer.IsReply = 0;
    EXPECT_FALSE(MatchesRequest(answer, request));
    // The reply flag is demanded only when the request wanted a reply; without that, the same
    // unflagged message matches.
    request.ReplyWanted = 0;
    EXPECT_TRUE(MatchesRequest(answer, request));
    for (auto field : {&TLanMsg::Src, &TLanMsg::Dst, &TLanMsg::Cmd}) {
        TLanMsg other = answer;
        // 9 differs from the expected sender, receiver and command, so each round breaks just one
        // condition.
        other.*field = 9;
        EXPECT_FALSE(MatchesRequest(other, request));
    }
}

TEST(NodeNames, TableAndLowFiveBits) {
    EXPECT_EQ(NodeNames(0), "");
    EXPECT_EQ(NodeNames(2), "Главный модуль");
    // The trailing blank belongs to the name and must be kept.
    EXPECT_EQ(NodeNames(25), "Трансивер метки ");
    EXPECT_EQ(NodeNames(12),
              "\xD0\x90"
              "12")
        << "Cyrillic capital A";
    // 34 is 32 + 2, and only the low five bits select the name.
    EXPECT_EQ(NodeNames(34), NodeNames(2));
}
