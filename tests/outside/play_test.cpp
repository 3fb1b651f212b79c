// The opening end to end: watched in real time from the first fade to the cover it ends on;
// skipped by a key or a click, the key taken out of the buffer; under the launcher, the menu
// coming over the cover with no black between, and a skip that reaches neither the menu's Esc
// nor its buttons; and nothing at all to show without a VGA card, the font or its picture.
#include "outside_run.h"
#include "zelvane/screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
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

// The cover's title in gold, in the sky above the scene: on the cover, not on the scene alone.
bool title_shown(const Session& s) {
    for (int y = 28; y <= 62; ++y)
        for (int x = 0; x < 640; ++x)
            if (lesson::pixel(s, x, y) == 10) return true;
    return false;
}

// The screen is the launcher's cover in its full colours (a BMP lands one row below its place).
testing::AssertionResult shows_cover(const Session& s) {
    if (s.machine().hardware.video.mode != 0x12) return testing::AssertionFailure() << "not in graphics";
    if (white_level(s) != 63) return testing::AssertionFailure() << "white at " << white_level(s);
    return outside::shows_picture_part(s, "cover.dat", {0, 0, 639, 478}, 0, 1);
}

// One look every few milliseconds until the opening ends: the white register only rises until it
// is full, the titles come once it is, and the opening ends on the cover with graphics still on,
// about a second and a half after its start.
TEST(PlayWatched, FadesInShowsTheTitlesAndEndsOnTheCover) {
    RunDir run;
    const auto begin = Clock::now();
    auto s = outside::start(run, "play", {}, real_time());
    ASSERT_TRUE(s);
    // from the first picture shown: the graphics start and the black before the fade are held
    // back until the opening has drawn its scene and looks for a key
    ASSERT_TRUE(lesson::wait_until(
        [&] { return s->machine().hardware.video.mode == 0x12 && s->machine().hardware.video.generation.load() > 0; }));
    int last = 0;
    bool title = false, title_before_full = false;
    while (!s->exit_status()) {
        const int now = white_level(*s);
        EXPECT_GE(now, last) << "the fade went down";
        const bool shown = title_shown(*s);
        if (shown && now < 63) title_before_full = true;
        title = title || shown;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        ASSERT_LT(Clock::now() - begin, std::chrono::seconds(20));
    }
    const auto shown = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
    HOLD(*s, "exit 0");
    EXPECT_TRUE(title);
    EXPECT_FALSE(title_before_full) << "the titles come once the picture is in";
    EXPECT_TRUE(shows_cover(*s));
    EXPECT_EQ(s->output(), "");
    EXPECT_GE(shown, 1400);
    std::printf("the opening showed for %lld ms\n", static_cast<long long>(shown));
}

struct SkipCase {
    const char* name;
    const char* step;
    friend std::ostream& operator<<(std::ostream& os, const SkipCase& c) { return os << c.name; }
};

class PlaySkipped : public testing::TestWithParam<SkipCase> {};

// Skipped while the picture fades in: the opening ends at once on the cover in its full colours,
// and a key is gone from the buffer.  (A press alone ends the opening: no release is left to see.)
TEST_P(PlaySkipped, EndsOnTheCoverAtOnce) {
    RunDir run;
    auto s = outside::start(run, "play", {}, real_time());
    ASSERT_TRUE(s);
    // once the fade has begun: its first picture shown
    ASSERT_TRUE(lesson::wait_until(
        [&] { return s->machine().hardware.video.mode == 0x12 && s->machine().hardware.video.generation.load() > 0; }));
    ASSERT_LT(white_level(*s), 63);
    HOLD(*s, GetParam().step);
    const auto skipped = Clock::now();
    HOLD(*s, "exit 0");
    // the cover alone would stand 0.8 s after the rest of the fade
    EXPECT_LT(Clock::now() - skipped, std::chrono::milliseconds(600)) << "the opening did not end at the skip";
    EXPECT_TRUE(shows_cover(*s));
    const auto& kb = s->machine().hardware.keyboard;
    EXPECT_EQ(kb.head, kb.tail);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaySkipped,
                         testing::Values(SkipCase{"ByAKey", "key Space"}, SkipCase{"ByEsc", "key Esc"},
                                         SkipCase{"ByALeftPress", "press"}, SkipCase{"ByARightPress", "press right"},
                                         SkipCase{"ByATap", "tap 320 240"}),
                         testing::PrintToStringParamName());

// What the screen shows at sixteen places left and right of the menu's buttons.
using Look = std::vector<zelvane::Rgb>;
Look look(const Session& s) {
    const auto& video = s.machine().hardware.video;
    Look out;
    for (int y = 30; y < 480; y += 120)
        for (int x : {20, 100, 520, 600})
            out.push_back(zelvane::screen_pixel(video, x, y));
    return out;
}

// The launcher's menu button drawn over the cover (the cover itself has no light grey).
bool menu_drawn(const Session& s) {
    return s.machine().hardware.video.mode == 0x12 && lesson::pixel(s, 325, 160) == 7;
}

// Under the launcher: from the start to the menu in about a second and a half, and from the
// moment the cover stands in its full colours, every picture the screen shows (a look at each
// change of the video state, as a front looks) is the cover, until the menu stands over it: no
// black, no text screen, no colours of a graphics start between.
TEST(PlayUnderTheLauncher, TheMenuComesOverTheCoverWithoutAFrameBetween) {
    RunDir run;
    const auto begin = Clock::now();
    auto s = outside::start(run, "tutorix", {"-nosound"}, real_time());
    ASSERT_TRUE(s);
    const auto& generation = s->machine().hardware.video.generation;
    std::uint32_t seen = generation.load() - 1;
    std::optional<Look> cover;
    int frames = 0, other = 0;
    for (;;) {
        const std::uint32_t now = generation.load();
        if (now != seen) {
            seen = now;
            if (menu_drawn(*s)) break;
            if (!cover && s->machine().hardware.video.mode == 0x12 && white_level(*s) == 63 && title_shown(*s))
                cover = look(*s);
            if (cover) {
                ++frames;
                if (look(*s) != *cover || s->machine().hardware.video.mode != 0x12) ++other;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        ASSERT_LT(Clock::now() - begin, std::chrono::seconds(20));
    }
    const auto to_menu = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
    ASSERT_TRUE(cover);
    EXPECT_EQ(look(*s), *cover) << "the menu stands over the cover";
    EXPECT_EQ(other, 0) << "of " << frames << " pictures between the cover and the menu";
    EXPECT_GE(to_menu, 1400);
    std::printf("the menu came %lld ms after the start, %d pictures of the cover before it\n",
                static_cast<long long>(to_menu), frames);
    HOLD(*s, "idle");
    HOLD(*s, "key Esc");
    HOLD(*s, "exit 0");
}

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
    EXPECT_EQ(s->machine().hardware.video.mode, c.draws ? 0x12 : 0x03);
    EXPECT_EQ(s->machine().hardware.video.generation.load() > 0, c.draws) << "the screen changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayWithout,
                         testing::Values(MissingCase{"NothingMissing", nullptr, true, true},
                                         MissingCase{"NoVgaCard", nullptr, false, false},
                                         MissingCase{"NoFont", "hzk16", true, false},
                                         MissingCase{"NoPicture", "play.dat", true, false}),
                         testing::PrintToStringParamName());

} // namespace
