// The window's screenshots, its animation's shape and its ending: a real X server (Xvfb), the probe
// program that starts zelvane-display, and signals sent to the window.
#include <gtest/gtest.h>

#include "window_session.h"

namespace {

using namespace std::chrono_literals;
using namespace zelvane::test::window;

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
