#include "songs/compose.h"

#include <gtest/gtest.h>

#include <algorithm>

using zelvane::midi::Note;
using namespace zelvane::songs;

namespace {

std::vector<int> keys(const std::vector<Note>& notes) {
    std::vector<int> out;
    for (const Note& n : notes)
        out.push_back(n.key);
    return out;
}

struct Voicing {
    const char* chord;
    int floor;
    std::vector<int> keys;
};

class PadVoicing : public testing::TestWithParam<Voicing> {};

// Close position within the octave from the floor; four-note chords without their root.
TEST_P(PadVoicing, SpellsTheChordAboveTheFloor) {
    Composer c("test", 120);
    const auto part = c.part("pad", 0, 0, 100);
    const Chord chord[] = {{GetParam().chord, 4}};
    EXPECT_EQ(c.pad(part, 0, chord, GetParam().floor, 60), 384u);
    const Composition song = c.finish(384);
    EXPECT_TRUE(song.errors.empty());
    std::vector<int> got = keys(song.score.parts[0].notes);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, GetParam().keys);
    for (const Note& n : song.score.parts[0].notes)
        EXPECT_EQ(n.length_ticks, 384u);
}

INSTANTIATE_TEST_SUITE_P(Chords, PadVoicing,
                         testing::Values(Voicing{"F", 48, {48, 53, 57}}, Voicing{"Bb", 48, {50, 53, 58}},
                                         Voicing{"Dm", 50, {50, 53, 57}}, Voicing{"F#m", 50, {54, 57, 61}},
                                         Voicing{"Gmaj7", 50, {50, 54, 59}}, Voicing{"Em7", 50, {50, 55, 59}},
                                         Voicing{"A7", 50, {52, 55, 61}}, Voicing{"Csus4", 48, {48, 53, 55}}),
                         [](const auto& info) {
                             std::string name = info.param.chord;
                             std::replace(name.begin(), name.end(), '#', 's');
                             return name;
                         });

TEST(Composer, UnknownChordsAreReportedNotPlayed) {
    Composer c("test", 120);
    const auto part = c.part("pad", 0, 0, 100);
    const Chord chords[] = {{"H", 2}, {"Cdim", 2}};
    c.pad(part, 0, chords, 48, 60);
    const Composition song = c.finish(384);
    EXPECT_EQ(song.errors.size(), 2u);
    EXPECT_TRUE(song.score.parts[0].notes.empty());
}

TEST(Composer, ArpeggioWalksTheChordTonesUpwardThroughOctaves) {
    Composer c("test", 120);
    const auto part = c.part("harp", 0, 0, 100);
    const Chord chords[] = {{"C", 2}, {"G", 2}};
    EXPECT_EQ(c.arpeggio(part, 0, chords, 48, {0, 4, 2}, 48, 50), 384u);
    const Composition song = c.finish(384);
    // each chord starts the pattern afresh; index 4 is the third an octave up
    EXPECT_EQ(keys(song.score.parts[0].notes), (std::vector<int>{48, 64, 55, 48, 55, 71, 62, 55}));
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(song.score.parts[0].notes[i].start_tick, 48 * i);
}

TEST(Composer, BassPlaysThePatternFromEachRootAndCutsItAtTheChordsEnd) {
    Composer c("test", 120);
    const auto part = c.part("bass", 2, 32, 100);
    const Chord chords[] = {{"G", 3}, {"D", 1}};
    c.bass(part, 0, chords, 31, {{192, 0}, {96, 7, true}, {192, 12}}, 90, true);
    const Composition song = c.finish(384);
    const auto& notes = song.score.parts[0].notes;
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ((std::vector<unsigned>{notes[0].start_tick, notes[0].length_ticks, notes[0].key}),
              (std::vector<unsigned>{0, 96, 31}))
        << "staccato: half the step";
    EXPECT_EQ((std::vector<unsigned>{notes[1].start_tick, notes[1].length_ticks, notes[1].key}),
              (std::vector<unsigned>{288, 48, 38}))
        << "after the rest the pattern starts again at the next chord";
}

TEST(Composer, StabsStrikeTheVoicingOnTheBeatsThatAreNotRests) {
    Composer c("test", 120);
    const auto part = c.part("piano", 1, 4, 100);
    const Chord chords[] = {{"D", 2}};
    c.stabs(part, 0, chords, 52, {{48, 0, true}, {48}}, 66);
    const Composition song = c.finish(384);
    const auto& notes = song.score.parts[0].notes;
    ASSERT_EQ(notes.size(), 6u);
    for (const Note& n : notes) {
        EXPECT_TRUE(n.start_tick == 48 || n.start_tick == 144);
        EXPECT_EQ(n.length_ticks, 24u);
    }
    std::vector<int> first{notes[0].key, notes[1].key, notes[2].key};
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<int>{54, 57, 62}));
}

TEST(Composer, LinesAreTransposedAndOutOfRangeNotesReported) {
    Composer c("test", 120);
    const auto part = c.part("tune", 0, 0, 100);
    EXPECT_EQ(c.line(part, 96, "c4/4 g9", 12), 288u);
    c.line(part, 0, "c4 |x", 0);
    const Composition song = c.finish(384);
    EXPECT_EQ(song.errors.size(), 2u) << "g9 an octave up is beyond MIDI, and 'x' is no pitch";
    EXPECT_EQ(keys(song.score.parts[0].notes), (std::vector<int>{60, 72})) << "sorted by start";
}

TEST(Composer, RhythmStepsOfNoLengthAreReportedInsteadOfLoopingForever) {
    Composer c("test", 120);
    const auto part = c.part("bass", 0, 0, 100);
    const Chord chords[] = {{"C", 4}};
    c.bass(part, 0, chords, 36, {{0, 0}}, 80);
    c.stabs(part, 0, chords, 48, {{0, 0}}, 80);
    EXPECT_EQ(c.finish(384).errors.size(), 2u);
}

} // namespace
