// Clicks as the real window delivers them: an X server of the test's own (Xvfb), the programs
// started as a user starts them so that they open their window, and xdotool clicking with no
// delay between press and release, as a touchpad tap, a remote desktop or an input tool does.
// The test maps the session's machine (through the creator's descriptor in /proc) to see when
// the programs wait for input, and runs it at fast speed so that no pause slows the rounds.
#include "window_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace clicks;
using namespace std::chrono_literals;

constexpr int kRounds = 20;

struct MenuButton {
    const char* program;
    int x, y; // the middle of its face
};
constexpr MenuButton kMenu[] = {{"open", 325, 175}, {"modtour", 325, 255}, {"handson", 325, 335}, {"ending", 325, 415}};

std::string desktop_name(bool window_manager) {
    return window_manager ? "WithWindowManager" : "Bare";
}

// On each desktop (bare, and with a window manager), each button of the menu.
class WindowMenuButton : public ::testing::TestWithParam<std::tuple<bool, MenuButton>> {};

// The button, clicked with no delay 20 times, starts its lesson every time; the lesson (a fake
// that ends on its first press) is ended by the next quick click.
TEST_P(WindowMenuButton, AQuickClickStartsItsLessonEveryTime) {
    const auto& [window_manager, b] = GetParam();
    Desktop desktop(window_manager);
    ASSERT_FALSE(desktop.display().empty()) << "no X server";
    MenuDir dir;
    WindowSession s(desktop, dir.path(), {"./tutorix", "-nosound"});
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.settled());
    int started = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::size_t before = dir.journal().size();
        s.click(b.x, b.y);
        const bool began = wait_until([&] { return dir.journal().size() > before; }, 10000ms) &&
                           dir.journal().back() == std::string(b.program) + " -wmz -ns";
        if (began) {
            ++started;
            ASSERT_TRUE(s.settled()) << b.program << " did not wait";
            s.click(b.x, b.y); // ends the fake lesson
            ASSERT_TRUE(wait_until([&] { return !s.runs(b.program); }, 10000ms)) << b.program << " did not end";
        }
        ASSERT_TRUE(s.settled()) << "the menu did not come back";
        ASSERT_TRUE(s.runs("tutorix"));
    }
    EXPECT_EQ(started, kRounds) << "clicks on " << b.program;
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowMenuButton, ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kMenu)),
                         [](const auto& info) {
                             return desktop_name(std::get<0>(info.param)) + "_" + std::get<1>(info.param).program;
                         });

class WindowMenu : public ::testing::TestWithParam<bool> {};

// The press that ends a lesson is held on into the menu, over a button: it starts nothing, nor
// does its release; the next quick click does.
TEST_P(WindowMenu, AButtonHeldFromTheLessonStartsNothing) {
    Desktop desktop(GetParam());
    ASSERT_FALSE(desktop.display().empty()) << "no X server";
    MenuDir dir;
    WindowSession s(desktop, dir.path(), {"./tutorix", "-nosound"});
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.settled());
    s.click(325, 255);
    ASSERT_TRUE(wait_until([&] { return dir.journal().size() == 2; }, 10000ms));
    ASSERT_TRUE(s.settled());
    s.mousedown(325, 255); // ends the lesson; the menu returns with the button down
    ASSERT_TRUE(wait_until([&] { return !s.runs("modtour"); }, 10000ms));
    ASSERT_TRUE(s.settled());
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(s.settled());
    EXPECT_EQ(dir.journal().size(), 2u) << "the held button started a lesson";
    s.mouseup();
    ASSERT_TRUE(s.settled());
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(s.settled());
    EXPECT_EQ(dir.journal().size(), 2u) << "its release started a lesson";
    s.click(325, 335);
    EXPECT_TRUE(
        wait_until([&] { return dir.journal().size() == 3 && dir.journal().back() == "handson -wmz -ns"; }, 10000ms));
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowMenu, ::testing::Bool(),
                         [](const auto& info) { return desktop_name(info.param); });

// The demonstration, run again and again under one window: in each run a quick click goes on to
// the next screen and then a quick click on the exit button leaves.
TEST(WindowLesson, QuickClicksGoOnAndLeaveEveryTime) {
    Desktop desktop(false);
    ASSERT_FALSE(desktop.display().empty()) << "no X server";
    WindowSession s(desktop, kRunDir, {CLICKS_REPEAT, std::to_string(kRounds), "modtour", "-wmz", "-ns"});
    ASSERT_TRUE(s.ok());
    int advanced = 0, left = 0;
    for (int round = 0; round < kRounds; ++round) {
        pid_t lesson = 0;
        ASSERT_TRUE(wait_until([&] { return (lesson = s.pid_of("modtour")) != 0; }, 10000ms)) << "round " << round;
        ASSERT_TRUE(s.settled());
        const std::vector<std::uint8_t> first = s.screen();
        s.click(100, 300);
        if (wait_until([&] { return s.settled(200ms) && s.screen() != first; }, 10000ms)) ++advanced;
        ASSERT_TRUE(s.settled());
        s.click(570, 410);
        if (wait_until([&] { return !running(lesson); }, 10000ms))
            ++left;
        else
            s.slow_click(570, 410);
        ASSERT_TRUE(wait_until([&] { return !running(lesson); }, 10000ms)) << "round " << round;
    }
    EXPECT_EQ(advanced, kRounds) << "next-screen clicks";
    EXPECT_EQ(left, kRounds) << "exit-button clicks";
}

// The window gets its focus back and a quick click at once, and reads both only later, as a busy
// machine's window does (here: stopped meanwhile): the click goes on to the next screen all the
// same.
TEST(WindowLesson, AClickReadTogetherWithTheFocusGoesOn) {
    Desktop desktop(false);
    ASSERT_FALSE(desktop.display().empty()) << "no X server";
    WindowSession s(desktop, kRunDir, {CLICKS_REPEAT, "1", "modtour", "-wmz", "-ns"});
    ASSERT_TRUE(s.ok());
    pid_t lesson = 0;
    ASSERT_TRUE(wait_until([&] { return (lesson = s.pid_of("modtour")) != 0; }, 10000ms));
    ASSERT_TRUE(s.settled());
    const std::vector<std::uint8_t> first = s.screen();
    const pid_t window = s.machine().session.display_pid.load();
    ASSERT_GT(window, 0);
    ASSERT_EQ(kill(window, SIGSTOP), 0);
    s.focus_away_and_back();
    s.click(100, 300);
    ASSERT_EQ(kill(window, SIGCONT), 0);
    EXPECT_TRUE(wait_until([&] { return s.settled(200ms) && s.screen() != first; }, 10000ms))
        << "the click that came with the focus was lost";
    s.click(570, 410);
    EXPECT_TRUE(wait_until([&] { return !running(lesson); }, 10000ms));
}

struct PlayerButton {
    const char* name;
    friend void PrintTo(const PlayerButton& b, std::ostream* os) { *os << b.name; }
    int x, y;
    bool plays; // else: the program ends at once
};

class WindowPlayer : public ::testing::TestWithParam<PlayerButton> {};

// The player, run again and again under one window: a quick click on the button does its work
// every time (the animation is ended with a key).
TEST_P(WindowPlayer, AQuickClickOnTheButtonActsEveryTime) {
    const PlayerButton& b = GetParam();
    Desktop desktop(false);
    ASSERT_FALSE(desktop.display().empty()) << "no X server";
    WindowSession s(desktop, kRunDir, {CLICKS_REPEAT, std::to_string(kRounds), "animview"});
    ASSERT_TRUE(s.ok());
    int acted = 0;
    for (int round = 0; round < kRounds; ++round) {
        pid_t player = 0;
        ASSERT_TRUE(wait_until([&] { return (player = s.pid_of("animview")) != 0; }, 10000ms)) << "round " << round;
        ASSERT_TRUE(s.settled());
        s.click(b.x, b.y);
        auto done = [&] { return b.plays ? s.machine().hardware.video.mode == 0x13 : !running(player); };
        if (wait_until(done, 10000ms))
            ++acted;
        else
            s.slow_click(b.x, b.y);
        if (b.plays) {
            ASSERT_TRUE(wait_until(done, 10000ms)) << "round " << round;
            zelvane::push_key(s.machine(), 0x011B); // ends the playback, and the player
        }
        ASSERT_TRUE(wait_until([&] { return !running(player); }, 10000ms)) << "round " << round;
    }
    EXPECT_EQ(acted, kRounds) << "clicks on " << b.name;
}

INSTANTIATE_TEST_SUITE_P(Buttons, WindowPlayer,
                         ::testing::Values(PlayerButton{"Play", 335, 165, true}, PlayerButton{"Quit", 335, 245, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The number of keys in the machine's BIOS buffer.
int keys_waiting(zelvane::Machine& m) {
    zelvane::MachineLock lock(m);
    const auto& kb = m.hardware.keyboard;
    return (kb.tail - kb.head + zelvane::kKeyRingWords) % zelvane::kKeyRingWords;
}

// A quick click on the player's name field opens it every time: a key put into the machine
// after the click is read by the field (a shut field leaves it in the buffer).
TEST(WindowPlayerField, AQuickClickOpensItEveryTime) {
    Desktop desktop(false);
    ASSERT_FALSE(desktop.display().empty()) << "no X server";
    WindowSession s(desktop, kRunDir, {CLICKS_REPEAT, std::to_string(kRounds), "animview"});
    ASSERT_TRUE(s.ok());
    int opened = 0;
    for (int round = 0; round < kRounds; ++round) {
        pid_t player = 0;
        ASSERT_TRUE(wait_until([&] { return (player = s.pid_of("animview")) != 0; }, 10000ms)) << "round " << round;
        ASSERT_TRUE(s.settled());
        s.click(350, 211);
        ASSERT_TRUE(s.settled());
        ASSERT_TRUE(zelvane::push_key(s.machine(), 0x256B)); // k
        if (wait_until([&] { return keys_waiting(s.machine()) == 0; }, 10000ms)) ++opened;
        s.click(335, 245); // 退出播放 ends this round's player
        if (!wait_until([&] { return !running(player); }, 10000ms)) s.slow_click(335, 245);
        ASSERT_TRUE(wait_until([&] { return !running(player); }, 10000ms)) << "round " << round;
    }
    EXPECT_EQ(opened, kRounds) << "clicks on the field";
}

// A press on either button, a move off it and the release at once never plays nor quits: the
// release counts where it was, however quickly it came after the move.
TEST(WindowPlayerButtons, PressMovedOffAndReleasedNeverActs) {
    Desktop desktop(false);
    ASSERT_FALSE(desktop.display().empty()) << "no X server";
    WindowSession s(desktop, kRunDir, {CLICKS_REPEAT, "1", "animview"});
    ASSERT_TRUE(s.ok());
    pid_t player = 0;
    ASSERT_TRUE(wait_until([&] { return (player = s.pid_of("animview")) != 0; }, 10000ms));
    int acted = 0;
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(s.settled());
        const bool play = round % 2 == 0;
        s.press_and_slip(335, play ? 165 : 245, 335, play ? 100 : 300);
        ASSERT_TRUE(s.settled());
        if (!running(player) || s.machine().hardware.video.mode != 0x12) ++acted;
        if (!running(player)) break;
    }
    EXPECT_EQ(acted, 0) << "a press moved off a button acted";
    s.click(335, 245);
    EXPECT_TRUE(wait_until([&] { return !running(player); }, 10000ms));
}

} // namespace
