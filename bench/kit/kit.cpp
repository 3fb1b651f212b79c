// The session benchmarks' common ground.
#include "kit.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "zelvane/input.h"

extern char** environ;

namespace zelvane::bench {

const std::string& run_dir() {
    static const std::string dir = ZELVANE_RUN_DIR;
    return dir;
}

pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& env, const char* dir) {
    std::vector<char*> argv;
    for (const auto& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> text;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        if (name == "ZELVANE_HEADLESS=" || name == std::string(kMachineFdVariable) + "=" ||
            name == "SDL_AUDIODRIVER=" || name == "DISPLAY=")
            continue;
        text.push_back(entry);
    }
    text.insert(text.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : text)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (dir) posix_spawn_file_actions_addchdir_np(&actions, dir);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void end(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    const auto until = Clock::now() + 1s;
    while (Clock::now() < until) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(5ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

XServer::XServer(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Xvfb must inherit the pipe's writing end, so it is started without spawn()'s redirections
    std::vector<std::string> words{"Xvfb",      "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                   "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && poll(&p, 1, 5000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

XServer::~XServer() {
    end(pid_);
}

double cpu_seconds(pid_t pid) {
    double total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream stat(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (stat >> ns) total += static_cast<double>(ns) / 1e9;
    }
    return total;
}

double share_of_a_core(const std::vector<pid_t>& pids, std::chrono::milliseconds span) {
    double before = 0, after = 0;
    for (pid_t p : pids)
        before += cpu_seconds(p);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(span);
    for (pid_t p : pids)
        after += cpu_seconds(p);
    return (after - before) / std::chrono::duration<double>(Clock::now() - t0).count();
}

namespace {
std::optional<long> status_field(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            long value = 0;
            if (status >> value) return value;
            return std::nullopt;
        }
        status.ignore(1 << 16, '\n');
    }
    return std::nullopt;
}
} // namespace

std::optional<long> peak_kb(pid_t pid) {
    return status_field(pid, "VmHWM:");
}
int thread_count(pid_t pid) {
    return static_cast<int>(status_field(pid, "Threads:").value_or(0));
}

std::optional<long> exit_peak_kb(const char* program) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        execlp(program, program, static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    if (pid < 0) return std::nullopt;
    int status = 0;
    std::optional<long> kb;
    if (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC));
        ptrace(PTRACE_CONT, pid, nullptr, nullptr);
        while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
            if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) kb = peak_kb(pid); // its memory, still there
            ptrace(PTRACE_CONT, pid, nullptr, nullptr);
        }
    }
    waitpid(pid, nullptr, WNOHANG);
    return kb;
}

double spinning_share(std::chrono::milliseconds span) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const auto until = Clock::now() + span + 1s;
        volatile unsigned sink = 0;
        while (Clock::now() < until)
            sink = sink + 1;
        std::_Exit(0);
    }
    std::this_thread::sleep_for(200ms);
    const double share = share_of_a_core({pid}, span);
    waitpid(pid, nullptr, 0);
    return share;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

WindowedSession::WindowedSession(const std::string& display, bool music) {
    std::string error;
    auto mapping = create_machine({.mouse = true, .vga = true, .time_scale = 1, .start_display = false}, &error);
    if (!mapping) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return;
    }
    mapping_ = std::move(*mapping);
    const std::string fd = std::to_string(mapping_.fd());
    env_ = {"DISPLAY=" + display, std::string(kMachineFdVariable) + "=" + fd};
    if (music) {
        // with SDL's dummy driver the music would not be made at all
        env_.push_back("SDL_AUDIODRIVER=disk");
        env_.push_back("SDL_DISKAUDIOFILE=/dev/null");
    } else {
        env_.push_back("SDL_AUDIODRIVER=dummy");
    }
    window_ = spawn({run_dir() + "/zelvane-display", "--fd", fd, "--creator", std::to_string(getpid())}, env_);
}

WindowedSession::~WindowedSession() {
    if (!mapping_) return;
    power_off(machine());
    if (program_ > 0) {
        const auto until = Clock::now() + 3s;
        while (Clock::now() < until && waitpid(program_, nullptr, WNOHANG) != program_)
            std::this_thread::sleep_for(5ms);
        end(program_);
    }
    end(window_);
}

bool WindowedSession::start(const std::vector<std::string>& command) {
    std::vector<std::string> words = command;
    words[0] = run_dir() + "/" + words[0];
    program_ = spawn(words, env_, run_dir().c_str());
    return program_ > 0;
}

bool WindowedSession::settle(std::chrono::milliseconds still, std::chrono::milliseconds limit) {
    Machine& m = machine();
    const auto give_up = Clock::now() + limit;
    std::uint32_t generation = m.hardware.video.generation.load();
    auto since = Clock::now();
    while (Clock::now() < give_up) {
        std::this_thread::sleep_for(10ms);
        bool waiting = false, busy = false;
        for (const auto& slot : m.session.programs) {
            if (slot.pid.load() == 0) continue;
            const ProgramState state = slot.state.load();
            waiting = waiting || state == ProgramState::WaitingInput;
            busy = busy || state == ProgramState::Running;
        }
        const std::uint32_t now = m.hardware.video.generation.load();
        if (now != generation || busy || !waiting) {
            generation = now;
            since = Clock::now();
            continue;
        }
        if (Clock::now() - since >= still && m.probes.presented_generation.load() == now) return true;
    }
    return false;
}

void WindowedSession::click(int x, int y) {
    move_pointer(machine(), x, y);
    press_mouse_button(machine(), MouseButton::Left);
    std::this_thread::sleep_for(50ms);
    release_mouse_button(machine(), MouseButton::Left);
}

void WindowedSession::key(std::uint16_t code) {
    push_key(machine(), code);
}

std::vector<pid_t> WindowedSession::processes() const {
    std::vector<pid_t> pids;
    if (window_ > 0) pids.push_back(window_);
    for (const auto& slot : mapping_.get()->session.programs)
        if (const pid_t pid = slot.pid.load(); pid > 0) pids.push_back(pid);
    return pids;
}

std::string WindowedSession::name_of(const Machine& m, pid_t pid) {
    for (const auto& slot : m.session.programs)
        if (slot.pid.load() == pid) return std::string(slot.name, strnlen(slot.name, sizeof slot.name));
    return "zelvane-display";
}

XClient::XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    // windows come and go while they are looked for: a window gone meanwhile is no failure
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}
XClient::~XClient() {
    if (display_) XCloseDisplay(display_);
}

std::vector<std::uint32_t> XClient::read(int x, int y, int w, int h) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h, 0);
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return out;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            out[static_cast<std::size_t>(row) * w + col] =
                static_cast<std::uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFF;
    XDestroyImage(image);
    return out;
}

void XClient::move_pointer(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XFlush(display_);
}

void XClient::button(bool down) {
    XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
    XFlush(display_);
}

namespace {
bool find_in(Display* d, Window w, const std::string& title, Window& found) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool same = title == name;
        XFree(name);
        if (same) {
            found = w;
            return true;
        }
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return false;
    bool hit = false;
    for (unsigned i = 0; i < count && !hit; ++i)
        hit = find_in(d, children[i], title, found);
    if (children) XFree(children);
    return hit;
}
} // namespace

bool XClient::find_window(const std::string& title, int& x, int& y, int& w, int& h) {
    Window found = 0;
    if (!find_in(display_, DefaultRootWindow(display_), title, found)) return false;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, found, &a) || a.map_state != IsViewable) return false;
    Window child = 0;
    XTranslateCoordinates(display_, found, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    w = a.width;
    h = a.height;
    return true;
}

} // namespace zelvane::bench
