// The opening end to end: watched in real time from the first fade to text mode; skipped by a
// key or a click, the key taken out of the buffer; under the launcher, a skip that reaches
// neither the menu's Esc nor its buttons; and nothing at all to show without a VGA card, the font
// or its picture.
#include "outside_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using lesson::RunDir;
using zelvane::drive::Session;

namespace {

using Clock = std::chrono::steady_clock;

zelvane::drive::Options real_time() {
    zelvane::drive::Options o;
    o.time_scale = 1;
    return o;
}

int white_level(const Session& s) {
    return s.machine().hardware.video.dac[15][0];
} // colour 15's red

// Pixels of a colour in a band of rows: the title's gold in the sky above the scene, the
// level's white below it.
int count(const Session& s, int colour, int y0, int y1, int x0 = 0, int x1 = 639) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            n += lesson::pixel(s, x, y) == colour;
    return n;
}
bool title_shown(const Session& s) {
    return count(s, 10, 28, 62) > 0;
}
bool level_shown(const Session& s) {
    return count(s, 15, 84, 118, 250, 390) > 0;
}

TEST(PlayWatched, FadesInShowsTheTitlesFadesOutAndReturnsToTextMode) {
    RunDir run;
    auto s = outside::start(run, "play", {}, real_time());
    ASSERT_TRUE(s);
    // from the moment the colour registers are black (graphics start with the default colours)
    ASSERT_TRUE(lesson::wait_until([&] { return s->machine().hardware.video.mode == 0x12 && white_level(*s) == 0; }));
    const auto begin = Clock::now();
    // One look every few milliseconds until text mode: the white register only rises until it
    // is full, the titles come once it is, then it only falls, to black.
    int last = 0, peak = 0;
    bool rising = true, title_before_full = false, fell_to_black = false;
    bool title = false, level = false;
    for (;;) {
        const auto& video = s->machine().hardware.video;
        if (video.mode != 0x12) break;
        const int now = white_level(*s);
        if (rising && now < last) rising = false;
        if (!rising) {
            EXPECT_LE(now, last) << "the fade out went up again";
        }
        if (title_shown(*s) && peak < 63) title_before_full = true;
        title = title || title_shown(*s);
        level = level || level_shown(*s);
        if (!rising && now == 0) fell_to_black = true;
        peak = std::max(peak, now);
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        ASSERT_LT(Clock::now() - begin, std::chrono::seconds(20));
    }
    const auto shown = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
    HOLD(*s, "exit 0");
    EXPECT_EQ(s->machine().hardware.video.mode, 0x03);
    EXPECT_EQ(peak, 63) << "the cover's white";
    EXPECT_TRUE(title && level);
    EXPECT_FALSE(title_before_full) << "the titles come once the picture is in";
    EXPECT_TRUE(fell_to_black);
    EXPECT_EQ(s->output(), "");
    EXPECT_GE(shown, 3000);
    std::printf("the opening showed for %lld ms\n", static_cast<long long>(shown));
}

struct SkipCase {
    const char* name;
    const char* step;
    friend std::ostream& operator<<(std::ostream& os, const SkipCase& c) { return os << c.name; }
};

class PlaySkipped : public testing::TestWithParam<SkipCase> {};

// Skipped while the picture fades in: text mode follows without the titles ever drawn, and a
// key is gone from the buffer.  (A press alone ends the opening: no release is left to see.)
TEST_P(PlaySkipped, ReturnsToTextModeBeforeTheTitles) {
    RunDir run;
    auto s = outside::start(run, "play", {}, real_time());
    ASSERT_TRUE(s);
    ASSERT_TRUE(lesson::wait_until([&] { return s->machine().hardware.video.mode == 0x12 && white_level(*s) > 0; }));
    HOLD(*s, GetParam().step);
    bool title = false;
    ASSERT_TRUE(lesson::wait_until([&] {
        title = title || title_shown(*s);
        return s->machine().hardware.video.mode == 0x03;
    }));
    HOLD(*s, "exit 0");
    EXPECT_FALSE(title);
    const auto& kb = s->machine().hardware.keyboard;
    EXPECT_EQ(kb.head, kb.tail);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaySkipped,
                         testing::Values(SkipCase{"ByAKey", "key Space"}, SkipCase{"ByEsc", "key Esc"},
                                         SkipCase{"ByALeftPress", "press"}, SkipCase{"ByARightPress", "press right"},
                                         SkipCase{"ByATap", "tap 320 240"}),
                         testing::PrintToStringParamName());

class PlaySkippedUnderTheLauncher : public testing::TestWithParam<SkipCase> {};

// The launcher runs the opening before its menu; what skips the opening is not the menu's: Esc
// does not end the launcher, a click on the first lesson's button does not start it.
TEST_P(PlaySkippedUnderTheLauncher, LeavesTheMenuUntouched) {
    RunDir run;
    auto s = outside::start(run, "tutorix", {"-nosound"}, real_time());
    ASSERT_TRUE(s);
    ASSERT_TRUE(lesson::wait_until([&] { return s->run("running play") && white_level(*s) > 0; }));
    HOLD(*s, GetParam().step);
    HOLD(*s, "idle");
    HOLD(*s, "running tutorix");
    EXPECT_FALSE(s->run("running open"));
    HOLD(*s, "pixel 200 150 7"); // the menu's first button
    HOLD(*s, "key Esc");
    HOLD(*s, "exit 0");
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaySkippedUnderTheLauncher,
                         testing::Values(SkipCase{"ByEsc", "key Esc"},
                                         SkipCase{"ByAClickOnTheFirstLesson", "click 325 175"}),
                         testing::PrintToStringParamName());

struct MissingCase {
    const char* name;
    const char* missing; // a data file taken away, or null
    bool vga;
    bool draws;
    friend std::ostream& operator<<(std::ostream& os, const MissingCase& c) { return os << c.name; }
};

class PlayWithout : public testing::TestWithParam<MissingCase> {};

TEST_P(PlayWithout, ReturnsAtOnceWithoutAWord) {
    const MissingCase& c = GetParam();
    RunDir run;
    if (c.missing) run.remove(c.missing);
    zelvane::drive::Options options;
    options.vga = c.vga;
    auto s = outside::start(run, "play", {}, options);
    ASSERT_TRUE(s);
    HOLD(*s, "exit 0");
    EXPECT_EQ(s->output(), "");
    EXPECT_EQ(s->machine().hardware.video.mode, 0x03);
    EXPECT_EQ(s->machine().hardware.video.generation.load() > 0, c.draws) << "the screen changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayWithout,
                         testing::Values(MissingCase{"NothingMissing", nullptr, true, true},
                                         MissingCase{"NoVgaCard", nullptr, false, false},
                                         MissingCase{"NoFont", "hzk16", true, false},
                                         MissingCase{"NoPicture", "play.dat", true, false}),
                         testing::PrintToStringParamName());

} // namespace
