// The window as the session's loudspeaker: on a real X server (Xvfb) the launcher starts
// zelvane-display, which plays the machine's card through SDL; SDL's disk driver stands in for the
// sound device and writes what it is given to a file, in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& extra_env, int out_fd = -1) {
    std::vector<char*> argv;
    for (const auto& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("ZELVANE_", 0) == 0 || entry.rfind("SDL_AUDIODRIVER=", 0) == 0 ||
            entry.rfind("DISPLAY=", 0) == 0)
            continue;
        env_text.push_back(entry);
    }
    env_text.insert(env_text.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> env;
    for (auto& e : env_text)
        env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, ZELVANE_RUN_DIR);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// An X server of the test's own for as long as it lives.
class Xvfb {
  public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                     {});
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        std::string number;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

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
    Xvfb x;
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
