/*
 * Checks the frame encoder and decoder against hand-written wire bytes, then the small stack they
 * work with. Encode gives the sender's bytes; Raw builds frames whose fields may contradict each
 * other. Recorder feeds bytes in one at a time and keeps the frames and status codes that come
 * back through two callbacks. The payload travels last byte first, followed by length, kind,
 * checksum and end mark, so the header lies on top of the stack when the end mark arrives.
 */
#include <gtest/gtest.h>

#include <vector>

#include "link/FrameCodec.h"
#include "link/StatusTexts.h"

using namespace nalvik;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes Encode(std::uint8_t kind, const Bytes& payload) {
    TSmallStack stack(255);
    std::uint8_t out[FrameBufferSize];
    const int n =
        EncodeFrame(kind, static_cast<std::uint8_t>(payload.size()), payload.data(), stack, out);
    return Bytes(out, out + n);
}

struct Frame {
    std::uint8_t Kind;
    Bytes Payload;
    bool operator==(const Frame&) const = default;
};

// Feeds bytes to a decoder and records what it hands on and reports.
struct Recorder {
    std::vector<Frame> Frames;
    std::vector<int> Reports;
    // The callbacks capture this, so a recorder has to stay where it was constructed. Frames and
    // Reports are declared first and so outlive the decoder.
    TFrameDecoder Decoder{
        [this](std::uint8_t kind, std::uint8_t length, const std::uint8_t* payload) {
            Frames.push_back({kind, Bytes(payload, payload + length)});
        },
        [this](std::uint8_t code) { Reports.push_back(code); }};

    void Feed(const Bytes& bytes) {
        for (auto b : bytes) Decoder.DecodeByte(b);
    }
};

// A frame's wire bytes built by hand (no escaping; callers avoid 0x40 and 0x0D), so that
// length, count and checksum can be made to disagree.
Bytes Raw(std::uint8_t kind, std::uint8_t length, const Bytes& payload, int checksumError = 0) {
    unsigned sum = kind + length;
    Bytes wire;
    for (auto it = payload.rbegin(); it != payload.rend(); ++it) {
        wire.push_back(*it);
        sum += *it;
    }
    // The length as given, not payload.size(): this is how a frame can claim 5 bytes and carry 4.
    wire.push_back(length);
    wire.push_back(kind);
    // Makes all bytes before the end mark add up to 0 modulo 256. Kind 25, length 3 and payload 1,
    // 2, 3 sum to 34, which gives 222; a checksumError of 1 makes it 223.
    wire.push_back(static_cast<std::uint8_t>(-sum + checksumError));
    wire.push_back(EndMark);
    return wire;
}

// Wire includes escapes and end mark. In the escaped checksum example 22 + 4 + 8 + 17 + 119 + 22 =
// 192, so the checksum is 64 and goes out as 0x40 0x00. A 0x0D becomes 0x40 0xCD, whose sum is
// 0x0D modulo 256.
struct WorkedExample {
    const char* Name;
    std::uint8_t Kind;
    Bytes Payload;
    Bytes Wire;
};

// clang-format off
const WorkedExample Examples[] = {
    {"request with escaped last data byte", 22, {0x08, 0x14, 0xFA, 0x12, 0x3D, 0x00, 0x40},
     {0x40, 0x00, 0x00, 0x3D, 0x12, 0xFA, 0x14, 0x08, 0x07, 0x16, 0x3E, 0x0D}},
    {"answer", 25, {0x14, 0x0C, 0x7A, 0x00, 0x05, 0x23, 0x14},
     {0x14, 0x23, 0x05, 0x00, 0x7A, 0x0C, 0x14, 0x07, 0x19, 0x0A, 0x0D}},
    {"escaped checksum", 22, {0x08, 0x11, 0x77, 0x16},
     {0x16, 0x77, 0x11, 0x08, 0x04, 0x16, 0x40, 0x00, 0x0D}},
    {"acknowledgement answer", 22, {0x0C, 0x10, 0x01},
     {0x01, 0x10, 0x0C, 0x03, 0x16, 0xCA, 0x0D}},
    {"payload carriage return", 22, {0x0D, 0x01},
     {0x01, 0x40, 0xCD, 0x02, 0x16, static_cast<std::uint8_t>(-(0x0D + 0x01 + 0x02 + 0x16)),
      0x0D}},
};
// clang-format on

}  // namespace

TEST(FrameCodec, WorkedExamplesEncodeAndDecodeByteForByte) {
    for (const auto& ex : Examples) {
        SCOPED_TRACE(ex.Name);
        // Both directions are held against the same bytes, so matching mistakes in encoder and
        // decoder cannot cancel out.
        EXPECT_EQ(Encode(ex.Kind, ex.Payload), ex.Wire);
        Recorder r;
        r.Feed(ex.Wire);
        EXPECT_TRUE(r.Reports.empty());
        ASSERT_EQ(r.Frames.size(), 1u);
        EXPECT_EQ(r.Frames[0], (Frame{ex.Kind, ex.Payload}));
    }
}

TEST(FrameCodec, LengthKindAndChecksumBytesAreEscapedTooButNotTheEndMark) {
    // 13 payload bytes give length 0x0D; kind 0x40 is escaped like any other byte.
    const Bytes payload(13, 0x01);
    const Bytes wire = Encode(0x40, payload);
    // Length and kind take two bytes each, then come checksum and end mark. The checksum is -90
    // modulo 256, or 0xA6, which needs no escape.
    const Bytes tail(wire.end() - 6, wire.end());
    const std::uint8_t checksum = static_cast<std::uint8_t>(-(13 + 13 + 0x40));
    EXPECT_EQ(tail, (Bytes{0x40, 0xCD, 0x40, 0x00, checksum, 0x0D}));
    EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x0D), 1) << "only the end mark";
}

TEST(FrameCodec, EveryValueSurvivesTheRoundTripAtAnyLength) {
    // Starts at 2 because length 1 is rejected for kind 25, as the table test below shows.
    for (int length = 2; length <= MaxFramePayload; ++length) {
        for (int start = 0; start < 256; start += 17) {
            Bytes payload;
            for (int i = 0; i < length; ++i)
                payload.push_back(static_cast<std::uint8_t>(start + i * 13));
            Recorder r;
            r.Feed(Encode(25, payload));
            ASSERT_EQ(r.Frames.size(), 1u);
            EXPECT_EQ(r.Frames[0].Payload, payload);
        }
    }
}

TEST(FrameCodec, EscapeDecoding) {
    Recorder r;
    // The second 0x40 completes one escape and opens another, so the stacked 0x80 is not final
    // until the next byte is added.
    r.Feed({0x40, 0x40});
    EXPECT_TRUE(r.Decoder.EscapePending) << "40 40 decodes to 0x80 and leaves an escape pending";
    EXPECT_EQ(r.Decoder.RxStack.Depth, 1);
    r.Feed({0x05});
    EXPECT_FALSE(r.Decoder.EscapePending);
    EXPECT_EQ(r.Decoder.RxStack.Pop(), 0x85) << "the byte after 40 40 is added to 0x80";

    // 0x40 followed by any other byte b decodes to 0x40 + b modulo 256, inside a whole frame.
    Recorder frame;
    const std::uint8_t b = 0x21;  // 0x40 + 0x21 = 0x61
    // The checksum covers the decoded 0x61, so the frame passes only if 0x40 0x21 is joined before
    // summing.
    Bytes wire = Raw(25, 2, {0x61, 0x02});
    wire[1] = 0x40;  // payload[0] travels second
    wire.insert(wire.begin() + 2, b);
    frame.Feed(wire);
    ASSERT_EQ(frame.Frames.size(), 1u);
    EXPECT_EQ(frame.Frames[0].Payload, (Bytes{0x61, 0x02}));
}

TEST(FrameCodec, ChecksRejectAndReportAsTheTableSays) {
    struct Case {
        const char* Name;
        Bytes Wire;
        std::vector<int> Reports;
        bool HandedOn;
    };
    const Bytes seventeen(17, 0x01), eighteen(18, 0x01);
    // clang-format off
    const Case cases[] = {
        {"17 payload bytes", Raw(25, 17, seventeen), {}, true},
        {"18 payload bytes, length 18", Raw(25, 18, eighteen),
         {Status::BadFormat, Status::TooLong}, false},
        {"18 payload bytes, length 17", Raw(25, 17, eighteen), {Status::TooLong}, false},
        {"length 1", Raw(25, 1, {0x01}), {Status::BadFormat}, false},
        {"length 1 line status", Raw(19, 1, {0x01}), {}, true},
        {"length 5 with 4 bytes", Raw(25, 5, {1, 2, 3, 4}), {}, false},
        {"length 5 with 4 bytes and bad checksum", Raw(25, 5, {1, 2, 3, 4}, 1),
         {Status::BadFormat}, false},
        {"checksum off by one, message", Raw(25, 3, {1, 2, 3}, 1), {Status::BadFormat}, false},
        {"checksum off by one, acknowledgement", Raw(23, 2, {1, 2}, -1),
         {Status::BadFormat}, false},
        {"unknown kind passes the checks", Raw(99, 2, {1, 2}), {}, true},
        {"bare end mark", {0x0D}, {}, false},
        {"two stray bytes", {0x01, 0x02, 0x0D}, {Status::BadFormat}, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Recorder r;
        r.Feed(c.Wire);
        EXPECT_EQ(r.Reports, c.Reports);
        EXPECT_EQ(r.Frames.size(), c.HandedOn ? 1u : 0u);
        // A rejected frame must leave nothing behind, or its bytes would count towards the next
        // one.
        EXPECT_TRUE(r.Decoder.RxStack.Empty);
        EXPECT_FALSE(r.Decoder.EscapePending);
        // The decoder is clear: a good frame right after is handed on.
        r.Feed(Raw(25, 2, {7, 8}));
        ASSERT_FALSE(r.Frames.empty());
        EXPECT_EQ(r.Frames.back(), (Frame{25, {7, 8}}));
    }
}

TEST(FrameCodec, MoreThan255BytesBeforeAnEndMarkFail) {
    Recorder r;
    // The stack keeps 255 bytes and drops the rest. The sum is wrong too, 255 * 5 being 251 modulo
    // 256, yet TooLong is the one report expected.
    r.Feed(Bytes(300, 0x05));
    EXPECT_EQ(r.Decoder.RxStack.Depth, 255);
    r.Feed({0x0D});
    EXPECT_EQ(r.Reports, (std::vector<int>{Status::TooLong}))
        << "a length byte in range draws only the too-long report";
    EXPECT_TRUE(r.Frames.empty());
    Recorder big;
    // Here the length byte reads 48, which is out of range, so BadFormat comes before TooLong.
    big.Feed(Bytes(300, 0x30));
    big.Feed({0x0D});
    EXPECT_EQ(big.Reports, (std::vector<int>{Status::BadFormat, Status::TooLong}));
}

TEST(SmallStack, PushOnFullDropsAndPopReturnsLastIn) {
    TSmallStack s(2);
    EXPECT_TRUE(s.Empty);
    s.Push(1);
    s.Push(2);
    s.Push(3);
    EXPECT_EQ(s.Depth, 2);
    EXPECT_EQ(s.Pop(), 2);
    EXPECT_EQ(s.Pop(), 1);
    EXPECT_TRUE(s.Empty);
}
