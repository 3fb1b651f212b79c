// The window as a learner meets it: a real X server (Xvfb), the probe program that creates the
// machine and so starts zelvane-display, and xdotool moving, clicking and typing.
#include <gtest/gtest.h>

#include "window_session.h"

namespace {

using namespace std::chrono_literals;
using namespace zelvane::test::window;

struct ScaleCase {
    const char* name;
    int screen_w, screen_h;
    int scale;
};

class WindowPicture : public testing::TestWithParam<ScaleCase> {};

TEST_P(WindowPicture, ShowsVideoMemoryThroughThePaletteAtAWholeScale) {
    Session s(GetParam().screen_w, GetParam().screen_h);
    ASSERT_TRUE(s.start_probe());
    EXPECT_EQ(s.scale(), GetParam().scale);
    EXPECT_EQ(s.width(), 640 * GetParam().scale);
    EXPECT_EQ(s.height(), 480 * GetParam().scale);
    EXPECT_TRUE(s.shows([&](const Image& image) { return shows_stripes(s, image); }));
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowPicture,
                         testing::Values(ScaleCase{"One", 1024, 768, 1}, ScaleCase{"Two", 1600, 1200, 2}),
                         zelvane::test::case_name);

TEST_F(Window, ClicksArriveAtTheScreenPixelUnderThePointer) {
    s.point_at(123, 321);
    s.xdotool("click 1");
    // A quick click can fall between the probe's two queries: then it reports the release first.
    std::vector<std::string> reports{s.line_starting("").value_or(""), s.line_starting("").value_or("")};
    std::sort(reports.begin(), reports.end());
    EXPECT_EQ(reports, (std::vector<std::string>{"press 123 321", "release 123 321"}));
    s.point_at(639, 0);
    s.xdotool("mousedown 1");
    EXPECT_EQ(s.line_starting("press").value_or(""), "press 639 0");
    s.point_at(5, 470);
    s.xdotool("mouseup 1");
    EXPECT_EQ(s.line_starting("release").value_or(""), "release 5 470");
}

TEST_F(Window, TypedKeysArriveAsBiosCodes) {
    s.xdotool("type --window " + s.window() + " a");
    EXPECT_EQ(s.line_starting("key").value_or(""), "key 1E61");
    s.xdotool("key --window " + s.window() + " shift+a");
    EXPECT_EQ(s.line_starting("key").value_or(""), "key 1E41");
    s.xdotool("key --window " + s.window() + " Return");
    EXPECT_EQ(s.line_starting("key").value_or(""), "key 1C0D");
    s.xdotool("key --window " + s.window() + " Escape");
    EXPECT_EQ(s.line_starting("key").value_or(""), "key 011B");
}

TEST_F(Window, DrawsThePointerOnlyWhileTheDriverShowsIt) {
    // Stripe 15 (white) lies at x 600-639: the arrow's black outline shows on it.
    s.point_at(610, 100);
    const Rgb white = standard_colour(15);
    ASSERT_TRUE(s.shows([&](const Image& image) { return s.window_pixel(image, 610, 100) == white; }));
    std::this_thread::sleep_for(200ms);
    auto hidden = s.screenshot();
    ASSERT_TRUE(hidden);
    for (int dy = 0; dy < 16; ++dy)
        for (int dx = 0; dx < 10; ++dx)
            EXPECT_EQ(s.window_pixel(*hidden, 610 + dx, 100 + dy), white);

    s.xdotool("type --window " + s.window() + " s");
    ASSERT_TRUE(s.expect_line("shown"));
    // The default arrow's hot spot is its tip: the pixel under the pointer is the outline.
    EXPECT_TRUE(s.shows([&](const Image& image) {
        return s.window_pixel(image, 610, 100) != white && s.window_pixel(image, 609, 100) == white &&
               s.window_pixel(image, 610, 99) == white;
    }));
    s.xdotool("type --window " + s.window() + " h");
    ASSERT_TRUE(s.expect_line("hidden"));
    EXPECT_TRUE(s.shows([&](const Image& image) { return s.window_pixel(image, 610, 100) == white; }));
}

TEST_F(Window, ClosingItEndsTheProgramAndItsChild) {
    s.xdotool("type --window " + s.window() + " c");
    auto child_line = s.line_starting("child");
    ASSERT_TRUE(child_line);
    const pid_t child = std::atoi(child_line->c_str() + 6);
    ASSERT_GT(child, 0);
    run_output(s.display(), kProbeDir + "/x11_close " + s.window());
    const auto until = std::chrono::steady_clock::now() + 3s;
    while ((alive(s.probe()) || running(child)) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(alive(s.probe()));
    EXPECT_FALSE(running(child));
}

struct FullScreenCase {
    const char* name;
    bool window_manager;
};

class FullScreen : public testing::TestWithParam<FullScreenCase> {};

// Alt+Enter there and back: the picture fills the window at the size the window really has, and a
// click lands on the screen pixel under the pointer all the while.  Without a window manager
// nobody grants full screen: the window covers the display by itself.
TEST_P(FullScreen, AltEnterKeepsClicksOnTheScreenPixelsUnderThePointer) {
    Session s(1600, 1200, GetParam().window_manager);
    ASSERT_TRUE(s.start_probe());
    ASSERT_TRUE(s.shows([&](const Image& image) { return shows_stripes(s, image); }, 10000ms));
    const int windowed_w = s.width(), windowed_h = s.height();
    auto clicks_land = [&] {
        for (auto [sx, sy] : {std::pair{0, 0}, {639, 479}, {123, 321}, {320, 240}, {639, 0}}) {
            s.point_at(sx, sy);
            s.xdotool("mousedown 1");
            const std::string want = std::to_string(sx) + " " + std::to_string(sy);
            EXPECT_EQ(s.line_starting("press").value_or("none"), "press " + want);
            s.xdotool("mouseup 1");
            EXPECT_EQ(s.line_starting("release").value_or("none"), "release " + want);
        }
    };

    s.xdotool("key --window " + s.window() + " alt+Return");
    ASSERT_TRUE(s.becomes(1600, 1200)) << "the window is " << s.width() << "x" << s.height();
    EXPECT_TRUE(s.shows([&](const Image& image) { return shows_stripes(s, image); }));
    clicks_land();

    s.xdotool("key --window " + s.window() + " alt+Return");
    ASSERT_TRUE(s.becomes(windowed_w, windowed_h)) << "the window is " << s.width() << "x" << s.height();
    EXPECT_TRUE(s.shows([&](const Image& image) { return shows_stripes(s, image); }));
    clicks_land();
}

INSTANTIATE_TEST_SUITE_P(Desktops, FullScreen,
                         testing::Values(FullScreenCase{"WithoutAWindowManager", false},
                                         FullScreenCase{"WithOpenbox", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
