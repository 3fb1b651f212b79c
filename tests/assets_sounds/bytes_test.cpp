#include "midi/bytes.h"

#include <gtest/gtest.h>

#include <tuple>
#include "zelvane/test/case_name.h"

using zelvane::midi::Bytes;

namespace {

class VariableLength : public testing::TestWithParam<std::tuple<std::uint32_t, Bytes>> {};

TEST_P(VariableLength, SevenBitsAByteMostSignificantFirst) {
    Bytes out;
    zelvane::midi::put_varlen(out, std::get<0>(GetParam()));
    EXPECT_EQ(out, std::get<1>(GetParam()));
}

// the examples of the MIDI file format's own description
INSTANTIATE_TEST_SUITE_P(Values, VariableLength,
                         testing::Values(std::tuple{0x00u, Bytes{0x00}}, std::tuple{0x40u, Bytes{0x40}},
                                         std::tuple{0x7Fu, Bytes{0x7F}}, std::tuple{0x80u, Bytes{0x81, 0x00}},
                                         std::tuple{0x2000u, Bytes{0xC0, 0x00}}, std::tuple{0x3FFFu, Bytes{0xFF, 0x7F}},
                                         std::tuple{0x4000u, Bytes{0x81, 0x80, 0x00}},
                                         std::tuple{0x1FFFFFu, Bytes{0xFF, 0xFF, 0x7F}},
                                         std::tuple{0x200000u, Bytes{0x81, 0x80, 0x80, 0x00}},
                                         std::tuple{0x0FFFFFFFu, Bytes{0xFF, 0xFF, 0xFF, 0x7F}}),
                         [](const auto& info) { return "Value" + std::to_string(std::get<0>(info.param)); });

TEST(Words, BigAndLittleEndian) {
    Bytes out;
    zelvane::midi::put_be16(out, 0x1234);
    zelvane::midi::put_be32(out, 0x56789ABC);
    zelvane::midi::put_le16(out, 0xDEF0);
    EXPECT_EQ(out, (Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xF0, 0xDE}));
}

} // namespace
