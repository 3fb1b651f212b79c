#include "midi/cmf_writer.h"

#include "cmf_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include "zelvane/test/case_name.h"

using namespace zelvane::midi;

namespace {

constexpr OplInstrument bell{"bell",
                             {.tremolo = true,
                              .vibrato = false,
                              .sustaining = false,
                              .key_scale_rate = true,
                              .multiple = 7,
                              .key_scale_level = 2,
                              .level = 33,
                              .attack = 14,
                              .decay = 3,
                              .sustain = 9,
                              .release = 5,
                              .wave = 2},
                             {.tremolo = false,
                              .vibrato = true,
                              .sustaining = true,
                              .key_scale_rate = false,
                              .multiple = 1,
                              .key_scale_level = 1,
                              .level = 5,
                              .attack = 13,
                              .decay = 6,
                              .sustain = 4,
                              .release = 11,
                              .wave = 1},
                             6,
                             true};
constexpr OplInstrument plain{"plain", {}, {}, 0, false};
const OplInstrument instruments[] = {plain, bell};

// Two bars at 120 quarters a minute, then one at 60; two parts on channels 2 and 5.
Score tune() {
    Score s;
    s.title = "tune";
    s.tempo = {{0, 500000}, {768, 1000000}};
    s.parts = {Part{"low", 2, 1, 127, 64, {{0, 384, 48, 100}, {384, 384, 50, 100}}},
               Part{"high", 5, 0, 64, 64, {{0, 96, 72, 127}, {96, 96, 74, 64}, {768, 384, 76, 100}}}};
    s.length_ticks = 3 * 384;
    return s;
}

const CmfText text{"Tune", "Someone", ""};

cmf::File read_tune() {
    const Bytes bytes = write_cmf(tune(), instruments, text);
    return cmf::read(bytes);
}

TEST(CmfWriter, HeaderFieldsSayWhereEverythingIs) {
    const cmf::File f = read_tune();
    ASSERT_EQ(f.error, "");
    EXPECT_EQ(f.version, 0x0101);
    EXPECT_EQ(f.ticks_per_second, 96);
    EXPECT_EQ(f.ticks_per_quarter, 48); // half a second a quarter at the opening tempo
    EXPECT_EQ(f.basic_tempo, 120);
    EXPECT_EQ(f.title_offset, 40);
    EXPECT_EQ(f.title, "Tune");
    EXPECT_EQ(f.composer_offset, 45);
    EXPECT_EQ(f.composer, "Someone");
    EXPECT_EQ(f.remarks_offset, 0) << "an empty text has no offset";
    EXPECT_EQ(f.instrument_offset, 53);
    EXPECT_EQ(f.instrument_count, 2);
    EXPECT_EQ(f.music_offset, 53 + 2 * 16);
    std::array<std::uint8_t, 16> in_use{};
    in_use[2] = in_use[5] = 1;
    EXPECT_EQ(f.channel_in_use, in_use);
}

TEST(CmfWriter, InstrumentRecordsHoldEveryOperatorSetting) {
    const cmf::File f = read_tune();
    ASSERT_EQ(f.error, "");
    ASSERT_EQ(f.instruments.size(), 2u);
    const cmf::Instrument& r = f.instruments[1];
    auto same = [](const cmf::Operator& got, const OplOperator& want) {
        EXPECT_EQ(got.tremolo, want.tremolo);
        EXPECT_EQ(got.vibrato, want.vibrato);
        EXPECT_EQ(got.sustaining, want.sustaining);
        EXPECT_EQ(got.key_scale_rate, want.key_scale_rate);
        EXPECT_EQ(got.multiple, want.multiple);
        EXPECT_EQ(got.key_scale_level, want.key_scale_level);
        EXPECT_EQ(got.level, want.level);
        EXPECT_EQ(got.attack, want.attack);
        EXPECT_EQ(got.decay, want.decay);
        EXPECT_EQ(got.sustain, want.sustain);
        EXPECT_EQ(got.release, want.release);
        EXPECT_EQ(got.wave, want.wave);
    };
    same(r.modulator, bell.modulator);
    same(r.carrier, bell.carrier);
    EXPECT_EQ(r.feedback, 6);
    EXPECT_TRUE(r.additive);
    EXPECT_EQ(r.padding, (std::array<std::uint8_t, 5>{}));
    EXPECT_FALSE(f.instruments[0].additive);
    EXPECT_EQ(f.instruments[0].carrier.attack, 15);
}

TEST(CmfWriter, MusicBlockTimesEventsInClockTicksThroughTheTempoMap) {
    const cmf::File f = read_tune();
    ASSERT_EQ(f.error, "");
    ASSERT_TRUE(f.ended);
    struct Seen {
        std::uint32_t clock;
        std::uint8_t status;
        std::vector<std::uint8_t> data;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const cmf::Event& e : f.events)
        seen.push_back({e.clock, e.status, e.data});
    // 96 clock ticks a second: a quarter is 48 ticks before the tempo change and 96 after it;
    // velocities are scaled by the part's volume, releases come first
    const std::vector<Seen> want{
        {0, 0xB2, {0x67, 0}},  {0, 0xC2, {1}},         {0, 0x92, {48, 100}},  {0, 0xC5, {0}},
        {0, 0x95, {72, 64}},   {48, 0x85, {72, 64}},   {48, 0x95, {74, 32}},  {96, 0x85, {74, 64}},
        {192, 0x82, {48, 64}}, {192, 0x92, {50, 100}}, {384, 0x82, {50, 64}}, {384, 0x95, {76, 50}},
        {768, 0x85, {76, 64}}, {768, 0xFF, {0x2F}},
    };
    ASSERT_EQ(seen.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].clock, want[i].clock);
        EXPECT_EQ(seen[i].status, want[i].status);
        EXPECT_EQ(seen[i].data, want[i].data);
    }
}

struct Unfit {
    const char* name;
    std::function<void(Score&, CmfText&)> spoil;
    const char* problem;
};

class CmfProblems : public testing::TestWithParam<Unfit> {};

TEST_P(CmfProblems, AreFound) {
    Score s = tune();
    CmfText t = text;
    EXPECT_TRUE(cmf_problems(s, instruments, t).empty());
    GetParam().spoil(s, t);
    const auto found = cmf_problems(s, instruments, t);
    ASSERT_FALSE(found.empty());
    EXPECT_NE(found.front().find(GetParam().problem), std::string::npos) << found.front();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CmfProblems,
    testing::Values(
        Unfit{"PercussionChannel", [](Score& s, CmfText&) { s.parts[0].channel = percussion_channel; }, "percussion"},
        Unfit{"ProgramWithoutInstrument", [](Score& s, CmfText&) { s.parts[1].program = 2; }, "no such instrument"},
        Unfit{"NoteShorterThanAClockTick",
              [](Score& s, CmfText&) {
                  s.parts[1].notes.push_back({97, 1, 90, 90});
              },
              "shorter than a clock tick"},
        Unfit{"TenNotesAtOnce",
              [](Score& s, CmfText&) {
                  for (std::uint8_t k = 0; k < 9; ++k)
                      s.parts[1].notes.push_back({1000, 50, std::uint8_t(80 + k), 90});
              },
              "more notes at once"},
        Unfit{"LongRemarks", [](Score&, CmfText& t) { t.remarks = std::string(33, 'x'); }, "remarks"}),
    zelvane::test::case_name);

} // namespace
