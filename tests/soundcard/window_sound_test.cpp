// The window as the session's loudspeaker: on a real X server (Xvfb) the launcher starts
// zelvane-display, which plays the machine's card through SDL; SDL's disk driver stands in for the
// sound device and writes what it is given to a file, in real time.
#include "zelvane/test/desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using zelvane::test::kDevNull;

// What the launcher and its X server are started with: the input and errors of neither reach the
// test, and both start in the run directory.
const zelvane::test::Spawning kQuiet{.in = kDevNull, .err = kDevNull, .dir = ZELVANE_RUN_DIR, .own_group = false};

// Our environment without what would choose the launcher's display and sound device for it.
std::vector<std::string> own_environment() {
    return zelvane::test::environment_without({"ZELVANE_", "SDL_AUDIODRIVER=", "DISPLAY="});
}

pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& extra_env) {
    std::vector<std::string> env = own_environment();
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    return zelvane::test::spawn(words, env, kQuiet);
}

std::vector<std::int16_t> read_pcm(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

double rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    to = std::min(to, samples.size());
    if (from >= to) return 0;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

struct Heard {
    std::vector<std::int16_t> samples; // interleaved stereo at the chip's rate
    std::uintmax_t bytes_at_end_of_wait = 0;
    std::uintmax_t bytes_a_second_later = 0;
};

// The launcher in a window for `wait`, and what the window's sound device was given.
Heard launcher_in_a_window(const std::vector<std::string>& options, std::chrono::milliseconds wait) {
    Heard heard;
    zelvane::test::Xvfb x("1280x1024x24", own_environment(), kQuiet, 10s);
    EXPECT_FALSE(x.display().empty()) << "no Xvfb";
    if (x.display().empty()) return heard;
    const fs::path raw = fs::temp_directory_path() / ("zelvane-window-" + std::to_string(getpid()) + ".raw");
    std::vector<std::string> words{std::string(ZELVANE_RUN_DIR) + "/tutorix"};
    words.insert(words.end(), options.begin(), options.end());
    const pid_t launcher =
        spawn(words, {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw.string()});
    EXPECT_GT(launcher, 0);
    std::this_thread::sleep_for(wait);
    std::error_code ec;
    heard.bytes_at_end_of_wait = fs::file_size(raw, ec);
    std::this_thread::sleep_for(1s);
    heard.bytes_a_second_later = fs::file_size(raw, ec);
    kill(launcher, SIGTERM); // its window goes with it
    waitpid(launcher, nullptr, 0);
    std::this_thread::sleep_for(200ms);
    heard.samples = read_pcm(raw);
    fs::remove(raw, ec);
    return heard;
}

constexpr std::size_t kRate = 49716;

TEST(TheWindow, PlaysTheLaunchersSongThroughItsSoundDevice) {
    // the opening plays its four seconds first; the launcher's song starts at the menu after it
    const Heard heard = launcher_in_a_window({}, 7500ms);
    ASSERT_GT(heard.samples.size(), 2 * kRate * 2) << "the device was given less than two seconds";
    EXPECT_GT(rms(heard.samples, heard.samples.size() - 2 * kRate, heard.samples.size()), 100.0);
    EXPECT_GT(heard.bytes_a_second_later, heard.bytes_at_end_of_wait) << "the song stopped";
}

TEST(TheWindow, ClosesItsSoundDeviceWhileTheCardRests) {
    const Heard heard = launcher_in_a_window({"-nosound"}, 3s);
    // silence for a second or so, then nothing more is written
    EXPECT_GT(heard.bytes_at_end_of_wait, 0u) << "the device never played";
    EXPECT_EQ(heard.bytes_a_second_later, heard.bytes_at_end_of_wait);
    EXPECT_EQ(rms(heard.samples, 0, heard.samples.size()), 0.0);
}

} // namespace
