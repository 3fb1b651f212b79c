/*
 * Feeds one-line note texts to read_notation and compares the notes, end tick and error text it
 * gives back. Two parameterised suites hold the tables: one lists lines with the notes they must
 * yield, the other lists faulty lines with a fragment of the expected error. Ticks in the first
 * table count from the start of the phrase, and the start offset is added when comparing. Two
 * plain tests cover pitch spelling and lengths that come out as fractions of a tick.
 */
#include "midi/notation.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>
#include "zelvane/test/case_name.h"

using zelvane::midi::Note;
using zelvane::midi::read_notation;

namespace {

constexpr std::uint16_t tpq = 96;      // ticks per quarter note
constexpr std::uint32_t bar = 4 * tpq; // four-four

struct Reads {
    const char* name;
    const char* text;
    std::vector<Note> notes; // start, length, key, velocity
    // Counts written lengths, so it can lie past the last sounding tick: the staccato case falls
    // silent at 144 but ends at 192.
    std::uint32_t end_tick;
};

class NotationReads : public testing::TestWithParam<Reads> {};

TEST_P(NotationReads, ToTheseNotes) {
    const Reads& c = GetParam();
    // The start of 1000 is no multiple of the 384-tick bar, so the bar line case passes only if
    // bars are counted from the start of the phrase.
    const auto phrase = read_notation(c.text, 1000, tpq, bar);
    ASSERT_EQ(phrase.error, "");
    ASSERT_EQ(phrase.notes.size(), c.notes.size());
    for (std::size_t i = 0; i < c.notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(phrase.notes[i].start_tick, c.notes[i].start_tick + 1000);
        EXPECT_EQ(phrase.notes[i].length_ticks, c.notes[i].length_ticks);
        EXPECT_EQ(phrase.notes[i].key, c.notes[i].key);
        EXPECT_EQ(phrase.notes[i].velocity, c.notes[i].velocity);
    }
    EXPECT_EQ(phrase.end_tick, c.end_tick + 1000);
}

// Lengths at 96 ticks a quarter: a dotted quarter is 96 + 48 = 144, a triplet eighth 48 * 2 / 3 =
// 32 and a sixteenth 24, which ends that line at 200. The tie adds 192 + 48 = 240, and the d4
// after it inherits the eighth, not the sum.
INSTANTIATE_TEST_SUITE_P(
    Lines, NotationReads,
    testing::Values(
        Reads{"MiddleCIsKey60AndAQuarterByDefault", "c4", {{0, 96, 60, 82}}, 96},
        Reads{
            "LengthCarriesOnUntilChanged", "c4/8 d4 e4/2", {{0, 48, 60, 82}, {48, 48, 62, 82}, {96, 192, 64, 82}}, 288},
        Reads{"DotAddsHalfTripletTakesTwoThirds",
              "c4/4. d4/8t e4/16",
              {{0, 144, 60, 82}, {144, 32, 62, 82}, {176, 24, 64, 82}},
              200},
        Reads{"ChordStartsTogether", "c4+e4+g4/2", {{0, 192, 60, 82}, {0, 192, 64, 82}, {0, 192, 67, 82}}, 192},
        Reads{"RestMovesOnWithoutSound", "r/2 g4/4", {{192, 96, 67, 82}}, 288},
        Reads{"TieLengthensTheNoteInsteadOfStrikingAgain", "c4/2~ c4/8 d4", {{0, 240, 60, 82}, {240, 48, 62, 82}}, 288},
        Reads{"StaccatoSoundsHalfItsLength", "c4/4' d4'", {{0, 48, 60, 82}, {96, 48, 62, 82}}, 192},
        Reads{"LoudnessAppliesToTheNotesThatFollow", "pp c4 ff d4", {{0, 96, 60, 36}, {96, 96, 62, 114}}, 192},
        Reads{"DrumsByName", "kick+hat/8 snare", {{0, 48, 36, 82}, {0, 48, 42, 82}, {48, 48, 38, 82}}, 96},
        Reads{"BarLinesOnBarBoundariesAreAccepted",
              "| c4/1 | d4/2 e4 |",
              {{0, 384, 60, 82}, {384, 192, 62, 82}, {576, 192, 64, 82}},
              768}),
    zelvane::test::case_name);

TEST(Notation, PitchesSpellTheirKeys) {
    const auto phrase = read_notation("c#4 eb5 b3 bb3 c0 g9", 0, tpq, bar);
    ASSERT_EQ(phrase.error, "");
    std::vector<int> keys;
    for (const Note& n : phrase.notes)
        keys.push_back(n.key);
    // A key is 12 * (octave + 1) plus the semitones above c: eb5 is 72 + 3 = 75 and g9 is 120 + 7
    // = 127, the highest MIDI key.
    EXPECT_EQ(keys, (std::vector<int>{61, 75, 59, 58, 12, 127}));
}

TEST(Notation, RefusesLengthsFinerThanATick) {
    // with ten ticks to the quarter note a sixteenth has no whole number of ticks
    EXPECT_EQ(read_notation("c4/8", 0, 10, 40).error, "");
    EXPECT_NE(read_notation("c4/16", 0, 10, 40).error.find("finer than a tick"), std::string::npos);
    EXPECT_NE(read_notation("c4/8.", 0, 10, 40).error.find("finer than a tick"), std::string::npos);
}

struct Refuses {
    const char* name;
    const char* text;
    const char* why;
};

class NotationRefuses : public testing::TestWithParam<Refuses> {};

TEST_P(NotationRefuses, WithAReason) {
    const auto phrase = read_notation(GetParam().text, 0, tpq, bar);
    // An accepted line fails too, since no fragment is found in an empty error.
    EXPECT_NE(phrase.error.find(GetParam().why), std::string::npos) << phrase.error;
}

// The misplaced bar line comes after 3 * 96 = 288 of 384 ticks, and a9 would be key 129, past 127.
INSTANTIATE_TEST_SUITE_P(Mistakes, NotationRefuses,
                         testing::Values(Refuses{"BarLineInsideABar", "c4/4 d4 e4 | f4", "bar line inside a bar"},
                                         Refuses{"UnknownWord", "c4 la", "not a pitch"},
                                         Refuses{"KeyAboveMidi", "a9", "not a pitch"},
                                         Refuses{"LengthThatIsNoNoteValue", "c4/3", "no such length"},
                                         Refuses{"TieIntoAnotherPitch", "c4~ d4", "different pitch"},
                                         Refuses{"TieIntoARest", "c4~ r", "rest"},
                                         Refuses{"TieAtTheEndOfTheLine", "c4~", "leads nowhere"},
                                         Refuses{"MarkAfterTheLength", "c4/4x", "unknown mark"},
                                         Refuses{"SamePitchTwiceInAChord", "c4+c4", "twice"}),
                         zelvane::test::case_name);

} // namespace
