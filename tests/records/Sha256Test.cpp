#include <gtest/gtest.h>

#include <string>

#include "records/Sha256.h"

namespace {

std::string Of(const std::string& text) {
    return nalvik::records::Sha256Hex(reinterpret_cast<const std::uint8_t*>(text.data()),
                                      text.size());
}

// The published test vectors: empty, one block, and a message whose padding takes a second
// block; and a million bytes, whole blocks and a tail.
TEST(Sha256, MatchesThePublishedVectors) {
    EXPECT_EQ(Of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Of(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
