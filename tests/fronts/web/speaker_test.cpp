// The page's sound blocks: G.711 mu-law of the chip's stereo at half its rate.
#include <gtest/gtest.h>

#include "speaker.h"

namespace zelvane::web {
namespace {

struct MuLawCase {
    const char* name;
    std::int16_t sample;
    std::uint8_t code;
};
void PrintTo(const MuLawCase& c, std::ostream* os) {
    *os << c.name;
}

class MuLaw : public testing::TestWithParam<MuLawCase> {};

TEST_P(MuLaw, IsG711) {
    EXPECT_EQ(mu_law(GetParam().sample), GetParam().code);
}

// The values of the G.711 tables (the encoder's output inverted, as sent).
INSTANTIATE_TEST_SUITE_P(Samples, MuLaw,
                         testing::Values(MuLawCase{"Zero", 0, 0xFF}, MuLawCase{"SmallestPositive", 8, 0xFE},
                                         MuLawCase{"MinusOne", -1, 0x7F}, MuLawCase{"Largest", 32767, 0x80},
                                         MuLawCase{"Smallest", -32768, 0x00}, MuLawCase{"Thousand", 1000, 0xCE},
                                         MuLawCase{"MinusThousand", -1000, 0x4E}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageSoundBlock, MixesLeftAndRightAndAveragesPairsOfFrames) {
    // four stereo frames: (1000, 1000), (3000, 3000), (-1000, 1000), (0, 0)
    const std::vector<std::int16_t> stereo{1000, 1000, 3000, 3000, -1000, 1000, 0, 0};
    const auto block = page_sound_block(stereo);
    ASSERT_EQ(block.size(), 5u + 2u);
    EXPECT_EQ(block[0], kSoundMessage);
    EXPECT_EQ(block[1] | block[2] << 8 | block[3] << 16 | block[4] << 24, kPageSoundRate);
    EXPECT_EQ(block[5], mu_law(2000));
    EXPECT_EQ(block[6], mu_law(0));
}

} // namespace
} // namespace zelvane::web
