// What the launcher costs while nobody touches it: the processor share of the whole session (tutorix
// waiting at its menu, with music and without, and the window that shows it and plays the machine's
// sound card) on an X server of our own (Xvfb), beside the share of a loop that spins and beside
// zelvane-song2wav's cost per second of the same song rendered as fast as it goes, measured in the
// same run.  Goals: at most 2% of a core with music, 0.5% without; before the card moved into the
// machine, music alone cost 3.5-4.0% of a core in each program.  Prints figures and ratios.
#include "zelvane/test/bench_line.h"
#include "zelvane/machine.h"
#include "zelvane/test/procfs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using zelvane::test::cpu_seconds;
constexpr auto kMeasured = std::chrono::seconds(10);

pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& extra_env, int output_fd,
            const char* dir = nullptr) {
    std::vector<char*> argv;
    for (const auto& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("ZELVANE_HEADLESS=", 0) == 0 || entry.rfind(zelvane::kMachineFdVariable, 0) == 0 ||
            entry.rfind("SDL_AUDIODRIVER=", 0) == 0)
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
    posix_spawn_file_actions_adddup2(&actions, output_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, output_fd, 2);
    if (dir) posix_spawn_file_actions_addchdir_np(&actions, dir);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// An X server of our own; its display number, or nothing.
std::optional<std::string> start_x(pid_t& xvfb, int quiet) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
                 quiet);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 5000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (xvfb < 0 || number.empty()) return std::nullopt;
    return ":" + number;
}

bool waiting_still(const zelvane::Machine& m, pid_t pid) {
    for (const auto& slot : m.session.programs)
        if (slot.pid.load() == pid) return slot.state.load() == zelvane::ProgramState::WaitingInput;
    return false;
}

// The launcher's share of a core (with its window's) at its menu; negative when it never got there.
double menu_share(const std::string& display, bool music, int quiet) {
    auto machine = zelvane::create_machine({.mouse = true, .vga = true, .time_scale = 1, .start_display = false});
    if (!machine) return -1;
    zelvane::Machine& m = *machine->get();
    const std::string fd = std::to_string(machine->fd());
    // the music is made as for a sound card and written away in real time: with SDL's dummy
    // driver the library would not synthesise at all
    const std::vector<std::string> env{"DISPLAY=" + display, std::string(zelvane::kMachineFdVariable) + "=" + fd,
                                       "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"};
    const pid_t window =
        spawn({std::string(ZELVANE_RUN_DIR) + "/zelvane-display", "--fd", fd, "--creator", std::to_string(getpid())},
              env, quiet);
    std::vector<std::string> launcher{std::string(ZELVANE_RUN_DIR) + "/tutorix"};
    if (!music) launcher.push_back("-nosound");
    const pid_t tutorix = spawn(launcher, env, quiet, ZELVANE_RUN_DIR);

    // at the menu: asleep in its poll, with the screen unchanged for half a second
    bool ready = false;
    const auto give_up = Clock::now() + std::chrono::seconds(20);
    std::uint32_t generation = m.hardware.video.generation.load();
    auto still_since = Clock::now();
    while (!ready && Clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (m.hardware.video.generation.load() != generation || !waiting_still(m, tutorix)) {
            generation = m.hardware.video.generation.load();
            still_since = Clock::now();
        }
        ready = Clock::now() - still_since > std::chrono::milliseconds(500) &&
                m.probes.presented_generation.load() == m.hardware.video.generation.load();
    }
    double share = -1;
    if (ready) {
        const double before = cpu_seconds(tutorix) + cpu_seconds(window);
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(kMeasured);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        share = (cpu_seconds(tutorix) + cpu_seconds(window) - before) / wall;
    }
    zelvane::power_off(m);
    waitpid(tutorix, nullptr, 0);
    kill(window, SIGTERM);
    waitpid(window, nullptr, 0);
    return share;
}

// Processor seconds zelvane-song2wav takes per second of the launcher's song, as a share of a core
// (its whole run, as the kernel accounts an ended child).
double song2wav_share(int quiet) {
    constexpr int kSeconds = 60;
    const pid_t pid =
        spawn({SONG2WAV, std::string(ZELVANE_RUN_DIR) + "/ch.dat", "/dev/null", std::to_string(kSeconds)}, {}, quiet);
    if (pid < 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return cpu / kSeconds;
}

} // namespace

int main() {
    const int quiet = open("/dev/null", O_WRONLY);
    pid_t xvfb = -1;
    const auto display = start_x(xvfb, quiet);
    if (!display) {
        std::printf("menu_bench: no Xvfb, nothing measured\n");
        return 0;
    }
    const double silent = menu_share(*display, false, quiet);
    const double music = menu_share(*display, true, quiet);
    const double spin = zelvane::test::spinning_share();
    const double offline = song2wav_share(quiet);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    if (silent < 0 || music < 0 || spin <= 0) {
        std::printf("menu_bench: the launcher never settled at its menu\n");
        return 1;
    }
    std::printf("launcher at its menu with its window, no music: %.3f%% of a core\n", silent * 100);
    std::printf("launcher at its menu with its window, music:    %.3f%% of a core\n", music * 100);
    std::printf("a spinning loop:                                %.1f%% of a core\n", spin * 100);
    if (offline > 0) {
        std::printf("zelvane-song2wav, the same song as fast as it goes: %.3f%% of a core per second of audio\n",
                    offline * 100);
        zelvane::test::bench_line("menu_idle_cpu_music_vs_song2wav", music * 100, "%core", offline * 100, "%core",
                                  "song2wav per second of the song");
    }
    zelvane::test::bench_line("menu_idle_cpu_quiet", silent * 100, "%core", spin * 100, "%core", "a loop that spins");
    zelvane::test::bench_line("menu_idle_cpu_music", music * 100, "%core", spin * 100, "%core", "a loop that spins");
    return 0;
}
