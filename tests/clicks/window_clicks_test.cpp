// Clicks as the real window delivers them: an X server of the test's own (Xvfb), the programs
// started as a user starts them so that they open their window, and xdotool clicking with no
// delay between press and release, as a touchpad tap, a remote desktop or an input tool does.
// The test maps the session's machine (through the creator's descriptor in /proc) to see when
// the programs wait for input, and runs it at fast speed so that no pause slows the rounds.
#include "zelvane/input.h"
#include "zelvane/machine.h"
#include "zelvane/test/desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const fs::path kRunDir = ZELVANE_RUN_DIR;

using zelvane::test::kDevNull;
using zelvane::test::running;
using zelvane::test::wait_until;

// Starts a program in a process group of its own, so that it and all it starts end together.
pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& env, const fs::path& dir = {}) {
    return zelvane::test::spawn(words, env, {.in = kDevNull, .out = kDevNull, .err = kDevNull, .dir = dir.string()});
}

// The environment of this test without what would keep the window away.
std::vector<std::string> window_environment(const std::string& display) {
    return zelvane::test::window_environment(display, kRunDir.string()); // the window's program
}

// Runs an X tool on the display; none may hang the test (a search waits at most 10 s).
std::string run_output(const std::string& display, const std::string& command) {
    return zelvane::test::x_tool_output(display, command, 30); // a window comes late on a busy machine
}

// An X server on a display number it picks itself, with a window manager when asked for.
class Desktop {
  public:
    explicit Desktop(bool window_manager)
        : xvfb_("1024x768x24", window_environment(":0"), {.in = kDevNull, .out = kDevNull, .err = kDevNull}) {
        if (xvfb_.display().empty()) return;
        display_ = xvfb_.display();
        if (window_manager) {
            manager_ = spawn({"openbox", "--sm-disable"}, window_environment(display_));
            // openbox owns the screen once it has set its check window on the root
            wait_until(
                [&] {
                    const std::string check = run_output(display_, "xprop -root _NET_SUPPORTING_WM_CHECK");
                    return check.find("window id") != std::string::npos;
                },
                10000ms);
        }
    }
    ~Desktop() {
        if (manager_ > 0) {
            kill(manager_, SIGTERM);
            waitpid(manager_, nullptr, 0);
        }
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const std::string& display() const { return display_; }

  private:
    zelvane::test::Xvfb xvfb_;
    std::string display_;
    pid_t manager_ = -1;
};

// A session under the window: the program that creates the machine, the machine mapped here,
// and the window's place on the X screen.
class WindowSession {
  public:
    WindowSession(const Desktop& desktop, const fs::path& dir, const std::vector<std::string>& command)
        : display_(desktop.display()) {
        pid_ = spawn(command, window_environment(display_), dir);
        if (pid_ <= 0) {
            ADD_FAILURE() << "cannot start " << command.front();
            return;
        }
        if (!wait_until([&] { return attach(); }, 10000ms)) {
            ADD_FAILURE() << "no machine in " << command.front();
            return;
        }
        machine_->hardware.time_scale.store(0); // pauses and the menu's press feedback return at once
        window_ = run_output(display_, "xdotool search --sync --onlyvisible --name '^Zelvane'");
        if (auto nl = window_.find('\n'); nl != std::string::npos) window_.resize(nl);
        if (window_.empty()) {
            ADD_FAILURE() << "no window on " << display_;
            return;
        }
        const std::string geometry = run_output(display_, "xdotool getwindowgeometry --shell " + window_);
        const auto width = geometry.find("WIDTH=");
        scale_ = width == std::string::npos ? 1 : std::max(1, std::atoi(geometry.c_str() + width + 6) / 640);
        ok_ = true;
    }
    ~WindowSession() {
        if (pid_ > 0) {
            kill(-pid_, SIGKILL); // the program, its window and any child it started
            waitpid(pid_, nullptr, 0);
        }
        if (machine_) munmap(machine_, sizeof(zelvane::Machine));
    }
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    bool ok() const { return ok_; }
    zelvane::Machine& machine() const { return *machine_; }
    pid_t pid() const { return pid_; }

    // Moves the host pointer onto screen pixel (sx, sy), then presses and releases the left
    // button with nothing between them: both reach the window within microseconds.
    void click(int sx, int sy) { xdotool(pointer_at(sx, sy) + " click 1"); }
    void mousedown(int sx, int sy) { xdotool(pointer_at(sx, sy) + " mousedown 1"); }
    void mouseup() { xdotool("mouseup 1"); }
    // A click held for a moment, as a hand makes it: the round goes on after a quick one failed.
    void slow_click(int sx, int sy) { xdotool(pointer_at(sx, sy) + " mousedown 1 sleep 0.05 mouseup 1"); }
    // Pressed on (sx, sy), then moved to (tx, ty) and released there at once.
    void press_and_slip(int sx, int sy, int tx, int ty) {
        xdotool(pointer_at(sx, sy) + " mousedown 1 " + pointer_at(tx, ty) + " mouseup 1");
    }

    // Every program of the session waits for input (or for a child that does), every input has
    // been seen, and the screen has been still for a moment.
    bool settled(std::chrono::milliseconds limit = 10000ms) {
        std::uint32_t generation = machine_->hardware.video.generation.load();
        auto quiet_since = Clock::now();
        return wait_until(
            [&] {
                const std::uint32_t g = machine_->hardware.video.generation.load();
                if (!waiting() || g != generation) {
                    generation = g;
                    quiet_since = Clock::now();
                    return false;
                }
                return Clock::now() - quiet_since >= 40ms;
            },
            limit);
    }

    // The process of a program of that name attached to the machine and running, or 0.
    pid_t pid_of(const std::string& name) const {
        for (const zelvane::ProgramSlot& slot : machine_->session.programs)
            if (slot.pid.load() != 0 && running(slot.pid.load()) && name == slot.name) return slot.pid.load();
        return 0;
    }
    bool runs(const std::string& name) const { return pid_of(name) != 0; }

    // A copy of video memory, to tell one screen from the next.
    std::vector<std::uint8_t> screen() const {
        return {machine_->hardware.video.memory.begin(), machine_->hardware.video.memory.end()};
    }

  private:
    bool attach() {
        const fs::path fds = "/proc/" + std::to_string(pid_) + "/fd";
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(fds, ec)) {
            const fs::path target = fs::read_symlink(entry.path(), ec);
            if (ec || target.string().find("memfd:zelvane-machine") == std::string::npos) continue;
            const int fd = open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0) continue;
            auto mapping = zelvane::attach_machine(fd);
            close(fd);
            if (!mapping) continue;
            machine_ = mapping->release();
            return true;
        }
        return false;
    }

    bool waiting() const {
        std::vector<std::int32_t> live;
        for (const zelvane::ProgramSlot& slot : machine_->session.programs)
            if (slot.pid.load() != 0 && running(slot.pid.load())) live.push_back(slot.pid.load());
        if (live.empty()) return false;
        for (const zelvane::ProgramSlot& slot : machine_->session.programs) {
            if (slot.pid.load() == 0 || !running(slot.pid.load())) continue;
            const zelvane::ProgramState state = slot.state.load();
            if (state == zelvane::ProgramState::WaitingInput) continue;
            if (state == zelvane::ProgramState::WaitingChild &&
                std::find(live.begin(), live.end(), slot.child_pid.load()) != live.end())
                continue;
            return false;
        }
        return static_cast<std::int32_t>(machine_->session.input_seen.load() - machine_->session.input_seq.load()) >= 0;
    }

    // Relative to the window, wherever a window manager has put it.  (No --sync: it waits for
    // the pointer to move, forever when it is there already; the X server keeps the motion
    // before the button events that follow it.)
    std::string pointer_at(int sx, int sy) const {
        return "mousemove --window " + window_ + " " + std::to_string(sx * scale_ + scale_ / 2) + " " +
               std::to_string(sy * scale_ + scale_ / 2);
    }
    void xdotool(const std::string& args) { run_output(display_, "xdotool " + args); }

    std::string display_;
    pid_t pid_ = -1;
    zelvane::Machine* machine_ = nullptr;
    std::string window_;
    int scale_ = 1;
    bool ok_ = false;
};

// A run directory for the launcher: tutorix, the real font and cover, and the launcher tests'
// fake programs for "play" and the four lessons, which journal their command lines.
class MenuDir {
  public:
    MenuDir() {
        const fs::path parent = fs::path(ZELVANE_BIN_DIR) / "tests" / "clicks";
        fs::create_directories(parent);
        std::string pattern = (parent / "menu-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        place(kRunDir / "tutorix", path_ / "tutorix");
        for (const char* data : {"hzk16", "cover.dat"})
            fs::create_symlink(kRunDir / data, path_ / data);
        for (const char* program : {"play", "open", "modtour", "handson", "ending"})
            place(LAUNCHER_FAKE, path_ / program);
    }
    ~MenuDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    MenuDir(const MenuDir&) = delete;
    MenuDir& operator=(const MenuDir&) = delete;

    const fs::path& path() const { return path_; }
    std::vector<std::string> journal() const {
        std::vector<std::string> lines;
        std::ifstream in(path_ / "journal.txt");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

  private:
    // a hard link: a program looks for the programs it starts beside itself
    static void place(const fs::path& from, const fs::path& to) {
        std::error_code ec;
        fs::create_hard_link(from, to, ec);
        if (ec) fs::copy_file(from, to);
    }
    fs::path path_;
};

constexpr int kRounds = 20;

struct MenuButton {
    const char* program;
    int x, y; // the middle of its face
};
constexpr MenuButton kMenu[] = {{"open", 325, 175}, {"modtour", 325, 255}, {"handson", 325, 335}, {"ending", 325, 415}};

class WindowMenu : public ::testing::TestWithParam<bool> {};

// Each of the four buttons, clicked with no delay 20 times, starts its lesson every time; the
// lesson (a fake that ends on its first press) is ended by the next quick click.
TEST_P(WindowMenu, AQuickClickOnEachButtonStartsItsLessonEveryTime) {
    Desktop desktop(GetParam());
    ASSERT_FALSE(desktop.display().empty()) << "no X server";
    MenuDir dir;
    WindowSession s(desktop, dir.path(), {"./tutorix", "-nosound"});
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.settled());
    for (const MenuButton& b : kMenu) {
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
}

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

INSTANTIATE_TEST_SUITE_P(Desktops, WindowMenu, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "WithWindowManager" : "Bare"); });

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

} // namespace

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
