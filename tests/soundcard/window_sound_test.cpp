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
#include <functional>
#include <optional>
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
    bool at_the_menu = false;          // the launcher's menu came to wait for the learner
    std::uintmax_t bytes_at_end_of_wait = 0;
    std::uintmax_t bytes_a_second_later = 0;
};

constexpr std::size_t kRate = 49716;
constexpr std::uintmax_t kBytesASecond = kRate * 2 * sizeof(std::int16_t);

std::uintmax_t size_of(const fs::path& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

// The launcher in a window until its menu waits for the learner and then until `heard_enough`
// says yes of the sound device's file (tried for up to 20 s), and what the device was given
// then and a second later.
Heard launcher_in_a_window(const std::vector<std::string>& options,
                           const std::function<bool(const fs::path& raw, std::uintmax_t at_menu)>& heard_enough) {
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
    std::optional<zelvane::MachineMapping> machine;
    // the opening plays its four seconds first; the menu comes after it
    heard.at_the_menu = zelvane::test::wait_until(
        [&] {
            if (!machine) machine = zelvane::test::attach_to_machine_of(launcher);
            return machine && zelvane::test::waits_for_input(*machine->get(), "tutorix");
        },
        30s, 20ms);
    if (heard.at_the_menu) {
        const std::uintmax_t at_menu = size_of(raw);
        zelvane::test::wait_until([&] { return heard_enough(raw, at_menu); }, 20s, 20ms);
        heard.bytes_at_end_of_wait = size_of(raw);
        std::this_thread::sleep_for(1s); // what the device is given in the next second
        heard.bytes_a_second_later = size_of(raw);
    }
    machine.reset();
    kill(launcher, SIGTERM); // its window goes with it
    waitpid(launcher, nullptr, 0);
    heard.samples = read_pcm(raw);
    std::error_code ec;
    fs::remove(raw, ec);
    return heard;
}

TEST(TheWindow, PlaysTheLaunchersSongThroughItsSoundDevice) {
    // two seconds of the song the launcher starts at its menu
    const Heard heard = launcher_in_a_window(
        {}, [](const fs::path& raw, std::uintmax_t at_menu) { return size_of(raw) >= at_menu + 2 * kBytesASecond; });
    ASSERT_TRUE(heard.at_the_menu) << "the menu never waited for the learner";
    ASSERT_GT(heard.samples.size(), 2 * kRate * 2) << "the device was given less than two seconds";
    const std::size_t end_of_wait = heard.bytes_at_end_of_wait / sizeof(std::int16_t);
    EXPECT_GT(rms(heard.samples, end_of_wait - 2 * kRate, end_of_wait), 100.0);
    EXPECT_GT(heard.bytes_a_second_later, heard.bytes_at_end_of_wait) << "the song stopped";
}

TEST(TheWindow, ClosesItsSoundDeviceWhileTheCardRests) {
    // the device was given something, then nothing for half a second: it has closed, or is closing
    std::uintmax_t last = 0;
    auto last_change = std::chrono::steady_clock::now();
    const Heard heard = launcher_in_a_window({"-nosound"}, [&](const fs::path& raw, std::uintmax_t) {
        const std::uintmax_t now = size_of(raw);
        if (now != last) {
            last = now;
            last_change = std::chrono::steady_clock::now();
        }
        return now > 0 && std::chrono::steady_clock::now() - last_change >= 500ms;
    });
    ASSERT_TRUE(heard.at_the_menu) << "the menu never waited for the learner";
    EXPECT_GT(heard.bytes_at_end_of_wait, 0u) << "the device never played";
    EXPECT_EQ(heard.bytes_a_second_later, heard.bytes_at_end_of_wait);
    EXPECT_EQ(rms(heard.samples, 0, heard.samples.size()), 0.0);
}

} // namespace
