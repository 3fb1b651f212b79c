// What the window's tests share: a session on an X server of its own (the probe program that
// creates the machine and so starts zelvane-display), its screenshots and the fixture of a window
// that shows its first frame.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <filesystem>
#include <optional>
#include <png.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "zelvane/test/case_name.h"
#include "zelvane/test/desktop.h"

#include "view.h"

namespace zelvane::test::window {

using namespace std::chrono_literals;

inline const std::string kProbeDir = PROBE_DIR;
inline const std::string kRunDir = ZELVANE_RUN_DIR;

using zelvane::test::kDevNull;
using zelvane::test::running;
using zelvane::test::spawn;

// The environment of this test without the variables that would keep the window away.
inline std::vector<std::string> clean_environment(const std::string& display) {
    return zelvane::test::window_environment(display, kProbeDir + ":" + kRunDir, {"XDG_"});
}

inline std::string run_output(const std::string& display, const std::string& command) {
    return zelvane::test::x_tool_output(display, command);
}

inline bool alive(pid_t pid) {
    return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0;
}

// The window process that a program started (its child named zelvane-display), or -1.
inline pid_t window_of(pid_t program) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        FILE* f = std::fopen((entry.path() / "stat").c_str(), "r");
        if (!f) continue;
        char comm[64] = {};
        char state = 0;
        int ppid = 0;
        const int got = std::fscanf(f, "%*d (%63[^)]) %c %d", comm, &state, &ppid);
        std::fclose(f);
        if (got == 3 && ppid == program && std::strcmp(comm, "zelvane-display") == 0) return std::stoi(name);
    }
    return -1;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << c.r << "," << c.g << "," << c.b;
}

// The standard colour of palette entry c as the VGA shows it after a graphics start.
inline Rgb standard_colour(int c) {
    static const int reg[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    const int v = reg[c];
    auto level = [v](int high, int low) { return (((v >> high) & 1) * 42 + ((v >> low) & 1) * 21) * 255 / 63; };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

struct Image {
    int width = 0, height = 0;
    std::vector<png_byte> rgb;
    Rgb at(int x, int y) const {
        const png_byte* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

inline std::optional<Image> read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    Image out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return std::nullopt;
    return out;
}

class Session {
  public:
    // A fresh X server on a display number it picks itself (so parallel tests never collide),
    // with openbox as its window manager when asked.
    Session(int screen_w, int screen_h, bool window_manager = false) {
        const std::string size = std::to_string(screen_w) + "x" + std::to_string(screen_h) + "x24";
        xvfb_.emplace(size, clean_environment(":0"), zelvane::test::Spawning{.out = kDevNull});
        display_ = xvfb_->display();
        if (window_manager) start_window_manager();
    }

    ~Session() {
        if (probe_ > 0) {
            kill(-probe_, SIGKILL); // the probe, its window and any child it started
            waitpid(probe_, nullptr, 0);
        }
        if (wm_ > 0) {
            kill(wm_, SIGTERM);
            waitpid(wm_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
        xvfb_.reset();
    }

    // `extra_env` adds variables to the probe's environment (and so to its window's); `args`
    // follow the probe's name, and `first_line` is what the probe says once it has drawn.
    bool start_probe(const std::vector<std::string>& extra_env = {}, const std::vector<std::string>& args = {},
                     const std::string& first_line = "ready") {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return false;
        std::vector<std::string> env;
        for (const std::string& entry : clean_environment(display_)) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            auto same_name = [&](const std::string& e) { return e.rfind(name, 0) == 0; };
            if (std::none_of(extra_env.begin(), extra_env.end(), same_name)) env.push_back(entry);
        }
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        std::vector<std::string> words{kProbeDir + "/display_probe"};
        words.insert(words.end(), args.begin(), args.end());
        probe_ = spawn(words, env, {.out = pipe_fds[1]});
        close(pipe_fds[1]);
        out_ = pipe_fds[0];
        if (probe_ < 0 || !expect_line(first_line)) {
            ADD_FAILURE() << "the probe did not start (pid " << probe_ << ")";
            return false;
        }
        window_ = run_output(display_, "xdotool search --sync --onlyvisible --name '^Zelvane$'");
        if (auto nl = window_.find('\n'); nl != std::string::npos) window_.resize(nl);
        if (window_.empty()) {
            ADD_FAILURE() << "no window on " << display_;
            return false;
        }
        read_geometry();
        return true;
    }

    // Where the window lies on the X screen and how big it is, as the X server has it now.
    // (xwininfo: xdotool counts a window manager's frame twice)
    void read_geometry() {
        const std::string info = run_output(display_, "xwininfo -id " + window_);
        auto field = [&](const char* name, int& value) {
            if (auto at = info.find(name); at != std::string::npos)
                std::sscanf(info.c_str() + at + std::strlen(name), "%d", &value);
        };
        field("Absolute upper-left X:", x_);
        field("Absolute upper-left Y:", y_);
        field("Width:", w_);
        field("Height:", h_);
    }
    // Waits until the window has the size wanted (a window manager takes its time).
    bool becomes(int w, int h, std::chrono::milliseconds limit = 5000ms) {
        return zelvane::test::wait_until(
            [&] {
                read_geometry();
                return w_ == w && h_ == h;
            },
            limit, 50ms);
    }
    std::string title() {
        std::string name = run_output(display_, "xdotool getwindowname " + window_);
        if (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    }

    // Waits for the probe to report a line starting with `prefix` (earlier lines are skipped).
    std::optional<std::string> line_starting(const std::string& prefix, std::chrono::milliseconds limit = 5000ms) {
        const auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (auto nl = pending_.find('\n'); nl != std::string::npos) {
                std::string line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                if (line.rfind(prefix, 0) == 0) return line;
                continue;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char buffer[256];
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0) return std::nullopt;
            pending_.append(buffer, static_cast<size_t>(n));
        }
    }
    bool expect_line(const std::string& line) { return line_starting(line).value_or("") == line; }

    void xdotool(const std::string& args) { run_output(display_, "xdotool " + args); }
    // The centre of screen pixel (sx, sy) in X screen coordinates: the picture lies in the
    // window as the window's own geometry places it, whatever size the window has.
    std::pair<int, int> on_x_screen(int sx, int sy) const {
        const auto r = zelvane::display::picture_rect(w_, h_);
        return {x_ + r.x + (sx * 2 + 1) * r.w / 1280, y_ + r.y + (sy * 2 + 1) * r.h / 960};
    }
    // Moves the host pointer onto screen pixel (sx, sy) of the picture.
    void point_at(int sx, int sy) {
        const auto [x, y] = on_x_screen(sx, sy);
        xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
    }

    std::optional<Image> screenshot() {
        const std::string path = "/tmp/zelvane-display-test-" + std::to_string(getpid()) + ".png";
        run_output(display_, "import -window root png:" + path);
        auto image = read_png(path);
        std::remove(path.c_str());
        return image;
    }
    // Waits until the window shows what `check` wants (the display draws asynchronously).
    template <typename Check> bool shows(Check check, std::chrono::milliseconds limit = 3000ms) {
        return zelvane::test::wait_until(
            [&] {
                auto image = screenshot();
                return image && check(*image);
            },
            limit, 50ms);
    }
    Rgb window_pixel(const Image& image, int sx, int sy) const {
        const auto [x, y] = on_x_screen(sx, sy);
        return image.at(x, y);
    }

    const std::string& display() const { return display_; }
    const std::string& window() const { return window_; }
    int scale() const { return w_ / 640; }
    int width() const { return w_; }
    int height() const { return h_; }
    pid_t probe() const { return probe_; }

  private:
    std::string display_;
    void start_window_manager() {
        wm_ = spawn({"openbox"}, clean_environment(display_), {.out = kDevNull});
        // openbox has taken the screen once it names itself on the root window
        zelvane::test::wait_until(
            [&] {
                return run_output(display_, "xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
                       std::string::npos;
            },
            5s, 50ms);
    }

    std::optional<zelvane::test::Xvfb> xvfb_;
    pid_t probe_ = -1, wm_ = -1;
    int out_ = -1;
    std::string pending_, window_;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

inline bool shows_stripes(const Session& s, const Image& image) {
    const int scale = s.scale();
    for (int c = 0; c < 16; ++c)
        for (int dx : {0, 39})
            for (int sy : {0, 100, 239})
                for (int sub = 0; sub < scale; ++sub)
                    if (s.window_pixel(image, c * 40 + dx, sy) != standard_colour(c)) return false;
    return s.window_pixel(image, 0, 240) == standard_colour(1) && s.window_pixel(image, 639, 479) == standard_colour(1);
}

class Window : public testing::Test {
  protected:
    // The window is taken in hand only once it shows its first frame: until then SDL may not be
    // listening to the mouse yet.
    void SetUp() override {
        ASSERT_TRUE(s.start_probe());
        ASSERT_TRUE(s.shows([&](const Image& image) { return shows_stripes(s, image); }, 10000ms));
    }
    Session s{1600, 1200};
};

} // namespace zelvane::test::window
