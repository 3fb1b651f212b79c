// Pitches as the chip takes them: MIDI notes in tune up to the chip's top (about note 114), with the
// frequency number as large as its block allows so that bends and transpositions keep their precision.
#include "opl_voices.h"

#include <gtest/gtest.h>

#include <cmath>
#include "zelvane/test/case_name.h"

namespace zelvane::audio {
namespace {

struct PitchCase {
    const char* name;
    double note;
    double hz;
};

class NotePitch : public testing::TestWithParam<PitchCase> {};

TEST_P(NotePitch, SoundsTheNotesFrequency) {
    EXPECT_NEAR(opl_frequency(opl_pitch(GetParam().note)) / GetParam().hz, 1.0, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Notes, NotePitch,
                         testing::Values(PitchCase{"A4", 69, 440.0}, PitchCase{"MiddleC", 60, 261.626},
                                         PitchCase{"LowestPianoKey", 21, 27.5}, PitchCase{"C1", 24, 32.7032},
                                         PitchCase{"HighestPianoKey", 108, 4186.01},
                                         PitchCase{"QuarterToneAboveA4", 69.5, 452.893},
                                         PitchCase{"HighestNote", 114, 5919.91}),
                         zelvane::test::case_name);

TEST(Pitch, EveryBlockAboveTheLowestUsesTheUpperHalfOfItsRange) {
    for (double note = 0; note <= 114; note += 0.25) {
        const OplPitch p = opl_pitch(note);
        ASSERT_LE(p.fnum, 1023) << note;
        ASSERT_LE(p.block, 7) << note;
        if (p.block > 0) {
            EXPECT_GE(p.fnum, 512) << note;
        }
    }
}

TEST(Pitch, NotesAboveTheChipsRangeStayAtItsTop) {
    EXPECT_EQ(opl_pitch(127), (OplPitch{1023, 7}));
}

} // namespace
} // namespace zelvane::audio
