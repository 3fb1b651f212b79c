// The window as a learner meets it: a real X server (Xvfb), the probe program that creates the
// machine and so starts zelvane-display, and xdotool moving, clicking and typing.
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

namespace {

using namespace std::chrono_literals;

const std::string kProbeDir = PROBE_DIR;
const std::string kRunDir = ZELVANE_RUN_DIR;

using zelvane::test::kDevNull;
using zelvane::test::running;
using zelvane::test::spawn;

// The environment of this test without the variables that would keep the window away.
std::vector<std::string> clean_environment(const std::string& display) {
    return zelvane::test::window_environment(display, kProbeDir + ":" + kRunDir, {"XDG_"});
}

std::string run_output(const std::string& display, const std::string& command) {
    return zelvane::test::x_tool_output(display, command);
}

bool alive(pid_t pid) {
    return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0;
}

// The window process that a program started (its child named zelvane-display), or -1.
pid_t window_of(pid_t program) {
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

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << c.r << "," << c.g << "," << c.b;
}

// The standard colour of palette entry c as the VGA shows it after a graphics start.
Rgb standard_colour(int c) {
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

std::optional<Image> read_png(const std::string& path) {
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

bool shows_stripes(const Session& s, const Image& image) {
    const int scale = s.scale();
    for (int c = 0; c < 16; ++c)
        for (int dx : {0, 39})
            for (int sy : {0, 100, 239})
                for (int sub = 0; sub < scale; ++sub)
                    if (s.window_pixel(image, c * 40 + dx, sy) != standard_colour(c)) return false;
    return s.window_pixel(image, 0, 240) == standard_colour(1) && s.window_pixel(image, 639, 479) == standard_colour(1);
}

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

class Screenshots : public testing::Test {
  protected:
    Screenshots() {
        std::string pattern = "/tmp/zelvane-display-shots-XXXXXX";
        if (mkdtemp(pattern.data())) dir = pattern;
    }
    ~Screenshots() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    bool start(const std::vector<std::string>& env) {
        return s.start_probe(env) && s.shows([&](const Image& image) { return shows_stripes(s, image); }, 10000ms);
    }
    // Waits until the title says what `check` wants.
    template <typename Check> bool title_shows(Check check, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        do {
            if (check(s.title())) return true;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }
    std::string dir;
    Session s{1024, 768};
};

TEST_F(Screenshots, F12WritesThePictureIntoThePicturesFolder) {
    ASSERT_TRUE(start({"HOME=" + dir, "XDG_PICTURES_DIR=" + dir + "/Bilder"}));
    s.xdotool("key --window " + s.window() + " F12");
    const std::string path = dir + "/Bilder/zelvane/zelvane-001.png";
    // the title names the folder as well as the file: the learner must find it
    EXPECT_TRUE(title_shows([&](const std::string& t) { return t.find(path) != std::string::npos; }, 3s)) << s.title();
    auto image = read_png(path);
    ASSERT_TRUE(image) << "no picture at " << path;
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(image->height, 480);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(image->at(c * 40 + 20, 100), standard_colour(c)) << "stripe " << c;
    EXPECT_TRUE(title_shows([](const std::string& t) { return t == "Zelvane"; }, 8s)) << s.title();
}

TEST_F(Screenshots, AFolderThatCannotBeWrittenIsNamedInTheTitleForAFewSeconds) {
    // a file where the folder should be stops root too, unlike permissions
    { std::ofstream(dir + "/taken") << "a file"; }
    ASSERT_TRUE(start({"HOME=" + dir, "ZELVANE_SCREENSHOTS=" + dir + "/taken/shots"}));
    s.xdotool("key --window " + s.window() + " F12");
    EXPECT_TRUE(title_shows(
        [&](const std::string& t) {
            return t.find("screenshot failed") != std::string::npos &&
                   t.find(dir + "/taken/shots") != std::string::npos;
        },
        3s))
        << s.title();
    EXPECT_TRUE(title_shows([](const std::string& t) { return t == "Zelvane"; }, 8s)) << s.title();
    EXPECT_TRUE(alive(s.probe())) << "the session goes on";
}

struct SphereCase {
    const char* name;
    int frame;
};

class Animation : public testing::TestWithParam<SphereCase> {};

// Mode 13h fills the same 4:3 rectangle as 640x480, so each of its pixels is 1.2 times as tall as
// wide: the lesson's animation is drawn for that, and its sphere, shown white on black by the
// probe, is as wide as it is tall in the window, wherever the camera's swing puts it.
TEST_P(Animation, TheSphereIsRoundInTheWindow) {
    Session s(1600, 1200);
    ASSERT_TRUE(s.start_probe({}, {"sphere", kRunDir + "/3d.FLI", std::to_string(GetParam().frame)}, "sphere"));
    int left = 0, right = 0, top = 0, bottom = 0;
    auto measure = [&](const Image& image) {
        left = top = 1 << 20;
        right = bottom = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.at(x, y) == Rgb{255, 255, 255}) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        return right > left;
    };
    ASSERT_TRUE(s.shows(measure)) << "no sphere in the window";
    const double width = right - left + 1, height = bottom - top + 1;
    EXPECT_GT(height, 100) << "the sphere is a good part of the picture";
    EXPECT_NEAR(width / height, 1.0, 0.02) << width << " x " << height << " window pixels";
}

INSTANTIATE_TEST_SUITE_P(Swing, Animation,
                         testing::Values(SphereCase{"FirstFrame", 0}, SphereCase{"FurthestOneWay", 24},
                                         SphereCase{"FurthestTheOtherWay", 72}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WindowSignal {
    const char* name;
    int signal;
    friend std::ostream& operator<<(std::ostream& os, const WindowSignal& c) { return os << c.name; }
};

class WindowEnded : public Window, public testing::WithParamInterface<WindowSignal> {};

// Killed, as a window manager's force-close kills it, or asked to end: the machine powers off as
// when the window is closed, and the program that started the window reaps it, so no zombie of it
// is left.
TEST_P(WindowEnded, EndsTheProgramAndItsChildAndLeavesNoZombie) {
    s.xdotool("type --window " + s.window() + " c");
    auto child_line = s.line_starting("child");
    ASSERT_TRUE(child_line);
    const pid_t child = std::atoi(child_line->c_str() + 6);
    const pid_t window = window_of(s.probe());
    ASSERT_GT(window, 0);
    kill(window, GetParam().signal);
    const auto until = std::chrono::steady_clock::now() + 5s;
    while ((alive(s.probe()) || running(child)) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(alive(s.probe()));
    EXPECT_FALSE(running(child));
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(window))) << "the window is left a zombie";
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowEnded,
                         testing::Values(WindowSignal{"Killed", SIGKILL}, WindowSignal{"Terminated", SIGTERM},
                                         WindowSignal{"HungUp", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window goes with the program that started it, however that program ends.
TEST_F(Window, GoesWhenTheProgramThatStartedItEnds) {
    const pid_t window = window_of(s.probe());
    ASSERT_GT(window, 0);
    s.xdotool("type --window " + s.window() + " q");
    const auto until = std::chrono::steady_clock::now() + 5s;
    while ((alive(s.probe()) || running(window)) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(alive(s.probe()));
    EXPECT_FALSE(running(window));
}

// A display that nobody serves: the program that would open the window says so in one line, with
// the way to run without one, and ends with status 1 instead of running on unseen.
TEST(Desktop, UnreachableIsSaidInOneLineAndTheProgramEnds) {
    int free_number = 990;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(free_number)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(free_number) + "-lock"))
        ++free_number;
    const std::string display = ":" + std::to_string(free_number);
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    std::vector<std::string> env = clean_environment(display);
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> argv{const_cast<char*>("display_probe"), nullptr}, envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const std::string probe = kProbeDir + "/display_probe";
    ASSERT_EQ(posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(err[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(n));
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("display_probe: the window could not open on display " + display + " (", 0), 0u) << said;
    EXPECT_NE(said.find("; set ZELVANE_HEADLESS=1 to run without one\n"), std::string::npos) << said;
}

} // namespace
