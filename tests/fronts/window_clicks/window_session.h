// The real window's desktop for the click tests: an X server of the test's own with a window
// manager when asked for, a session of the courseware shown in its window with its machine
// mapped here, and a run directory whose lessons are fakes that note how they were started.
#pragma once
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
#include <tuple>
#include <unistd.h>
#include <vector>

namespace clicks {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline const fs::path kRunDir = ZELVANE_RUN_DIR;

using zelvane::test::kDevNull;
using zelvane::test::running;
using zelvane::test::wait_until;

// Starts a program in a process group of its own, so that it and all it starts end together.
inline pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& env,
                   const fs::path& dir = {}) {
    return zelvane::test::spawn(words, env, {.in = kDevNull, .out = kDevNull, .err = kDevNull, .dir = dir.string()});
}

// The environment of this test without what would keep the window away.
inline std::vector<std::string> window_environment(const std::string& display) {
    return zelvane::test::window_environment(display, kRunDir.string()); // the window's program
}

// Runs an X tool on the display; none may hang the test (a search waits at most 10 s).
inline std::string run_output(const std::string& display, const std::string& command) {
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
    // The keyboard focus taken to the root window and given back to the session's window, as a
    // learner does who clicks elsewhere and comes back.
    void focus_away_and_back() {
        const std::string info = run_output(display_, "xwininfo -root"); // "xwininfo: Window id: 0x1f7 (the root ..."
        const auto id = info.find("Window id: ");
        const std::string root = id == std::string::npos ? "" : info.substr(id + 11, info.find(' ', id + 11) - id - 11);
        xdotool("windowfocus " + root + " windowfocus " + window_);
    }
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

} // namespace clicks
