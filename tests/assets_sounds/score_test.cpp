/*
 * Checks how score times turn into seconds and which faults problems() reports. A small valid
 * score is the common base: the timing test gives it a second tempo, and each fault case spoils a
 * fresh copy in one way and looks for a matching message. Since the unspoiled score must report
 * nothing, what a fault case finds comes from its own change.
 */
#include "midi/score.h"

#include <gtest/gtest.h>

#include <functional>
#include "zelvane/test/case_name.h"

using namespace zelvane::midi;

namespace {

// Two bars of four-four, one quarter note on each of two parts.
Score small_score() {
    Score s;
    s.title = "test";
    s.tempo = {{0, 500000}};
    s.parts = {Part{"a", 0, 0, 100, 64, {{0, 96, 60, 80}}}, Part{"b", 1, 0, 100, 64, {{96, 96, 64, 80}}}};
    s.length_ticks = 2 * 384;
    return s;
}

TEST(Score, SecondsFollowTheTempoMap) {
    Score s = small_score();
    // A quarter lasts 0.5 s up to tick 384 and 1 s after it, so tick 768 falls at 4 * 0.5 + 4 * 1
    // = 6 s.
    s.tempo = {{0, 500000}, {384, 1000000}};
    EXPECT_DOUBLE_EQ(seconds_at(s, 0), 0.0);
    EXPECT_DOUBLE_EQ(seconds_at(s, 192), 1.0);
    EXPECT_DOUBLE_EQ(seconds_at(s, 384), 2.0);
    EXPECT_DOUBLE_EQ(seconds_at(s, 480), 3.0); // a quarter at the slower tempo lasts a second
    EXPECT_DOUBLE_EQ(seconds_at(s, 768), 6.0);
}

TEST(Score, SmallScoreHasNoProblems) {
    EXPECT_TRUE(problems(small_score()).empty());
}

struct Broken {
    const char* name;
    std::function<void(Score&)> spoil;
    const char* problem;
};

class ScoreProblems : public testing::TestWithParam<Broken> {};

TEST_P(ScoreProblems, AreFound) {
    Score s = small_score();
    GetParam().spoil(s);
    const auto found = problems(s);
    ASSERT_FALSE(found.empty());
    // One change may raise several problems, so the expected text may stand in any of them.
    bool named = false;
    for (const auto& p : found)
        named |= p.find(GetParam().problem) != std::string::npos;
    EXPECT_TRUE(named) << found.front();
}

// Some cases sit just over a limit: 0x1000000 is one more than three bytes hold, and key 128
// follows the highest, 127.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreProblems,
    testing::Values(Broken{"NoTempo", [](Score& s) { s.tempo.clear(); }, "tempo map does not start"},
                    Broken{"TempoStartsLate", [](Score& s) { s.tempo[0].tick = 10; }, "tempo map does not start"},
                    Broken{"TempoRunsBackwards",
                           [](Score& s) {
                               s.tempo = {{0, 500000}, {300, 400000}, {200, 450000}};
                           },
                           "out of order"},
                    Broken{"TempoTooSlowForThreeBytes", [](Score& s) { s.tempo[0].us_per_quarter = 0x1000000; },
                           "tempo out of range"},
                    Broken{"EndInsideABar", [](Score& s) { s.length_ticks = 500; }, "bar line"},
                    Broken{"NoteSoundsPastTheEnd",
                           [](Score& s) {
                               // Ends at 700 + 96 = 796, past the score's 768 ticks.
                               s.parts[0].notes.push_back({700, 96, 62, 80});
                           },
                           "past the end"},
                    Broken{"SilentNote", [](Score& s) { s.parts[0].notes[0].velocity = 0; }, "velocity"},
                    Broken{"KeyAboveMidi", [](Score& s) { s.parts[0].notes[0].key = 128; }, "key"},
                    Broken{"TwoPartsOnOneChannel", [](Score& s) { s.parts[1].channel = 0; }, "channel already taken"},
                    Broken{"KeyStruckWhileSounding",
                           [](Score& s) {
                               // Key 60 already sounds from 0 to 96, so a strike at 48 overlaps
                               // it.
                               s.parts[0].notes.push_back({48, 96, 60, 80});
                           },
                           "struck again"},
                    Broken{"EmptyNote", [](Score& s) { s.parts[0].notes[0].length_ticks = 0; }, "empty note"}),
    zelvane::test::case_name);

TEST(Score, KeyStruckAgainRightAfterItsReleaseIsFine) {
    Score s = small_score();
    // Starts on tick 96, exactly where the first note of key 60 ends: touching is allowed,
    // overlapping is not.
    s.parts[0].notes.push_back({96, 96, 60, 80});
    EXPECT_TRUE(problems(s).empty());
}

} // namespace
