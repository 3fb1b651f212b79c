// Creative Music Files read into songs: the header's two versions, the instrument block and its
// bounds, and the music block's clock.
#include "cmf.h"

#include "song_bytes.h"

#include <gtest/gtest.h>
#include "zelvane/test/case_name.h"

namespace zelvane::audio::test {
namespace {

const Record piano = {0x01, 0x11, 0x4F, 0x00, 0xF1, 0xF2, 0x53, 0x74, 0x00, 0x00, 0x06};

TEST(ReadCmf, RecordBytesGoToTheirOperators) {
    const FmPatch patch = cmf_instrument(piano);
    EXPECT_EQ(patch.modulator.characteristic, 0x01);
    EXPECT_EQ(patch.carrier.characteristic, 0x11);
    EXPECT_EQ(patch.modulator.scaling_level, 0x4F);
    EXPECT_EQ(patch.carrier.scaling_level, 0x00);
    EXPECT_EQ(patch.modulator.attack_decay, 0xF1);
    EXPECT_EQ(patch.carrier.attack_decay, 0xF2);
    EXPECT_EQ(patch.modulator.sustain_release, 0x53);
    EXPECT_EQ(patch.carrier.sustain_release, 0x74);
    EXPECT_EQ(patch.feedback_connection, 0x06);
}

struct CountCase {
    const char* name;
    std::uint8_t version_low, version_high;
    std::uint8_t count_low, count_high;
    std::size_t expected;
};

class InstrumentCount : public testing::TestWithParam<CountCase> {};

TEST_P(InstrumentCount, ComesFromTheHeaderOfEachVersion) {
    Bytes file = cmf(96, {piano, piano, piano}, {ev(0, {0x90, 60, 100})});
    file[4] = GetParam().version_low, file[5] = GetParam().version_high;
    file[36] = GetParam().count_low, file[37] = GetParam().count_high;
    EXPECT_EQ(read_cmf(file).instruments.size(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Versions, InstrumentCount,
                         testing::Values(
                             // version 1.0 keeps the count in one byte; the next is not part of it
                             CountCase{"OneZeroOneByte", 0x00, 0x01, 2, 0x40, 2},
                             CountCase{"OneOneTwoBytes", 0x01, 0x01, 3, 0x00, 3},
                             // records are read up to the count or the buffer's end, whichever comes first
                             CountCase{"CountPastTheBufferStopsAtItsEnd", 0x01, 0x01, 0xFF, 0x00, 3}),
                         zelvane::test::case_name);

TEST(ReadCmf, NoMoreRecordsThanProgramsInALargeBuffer) {
    Bytes file = cmf(96, std::vector<Record>(200, piano), {ev(0, {0x90, 60, 100})});
    file[36] = 200;
    EXPECT_EQ(read_cmf(file).instruments.size(), 128u);
}

TEST(ReadCmf, AMusicBlockPastTheEndIsSilence) {
    Bytes file = cmf(96, {piano}, {ev(0, {0x90, 60, 100})});
    file[8] = 0xFF, file[9] = 0xFF;
    EXPECT_EQ(read_cmf(file).format, SongFormat::none);
}

TEST(ReadCmf, ClockTicksPerSecondTimeTheMusic) {
    const Song song = read_cmf(cmf(120, {piano}, {ev(60, {0x90, 60, 100}), ev(300, {0x80, 60, 0})}));
    ASSERT_EQ(song.events.size(), 2u);
    EXPECT_EQ(song.events[0].time_ns, 500'000'000);
    EXPECT_EQ(song.events[1].time_ns, 3'000'000'000);
    EXPECT_EQ(song.length_ns, 3'000'000'000);
    EXPECT_EQ(song.format, SongFormat::music_file);
}

} // namespace
} // namespace zelvane::audio::test
