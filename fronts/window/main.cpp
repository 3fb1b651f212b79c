// zelvane-display: the window on the machine.  It shows video memory through the palette with the
// mouse pointer drawn over it, feeds the mouse and the keyboard into the machine, and powers the
// machine off when the window is closed.  It leaves with the program that started it, within a frame.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "frame.h"
#include "full_screen.h"
#include "showing.h"
#include "keymap.h"
#include "picture.h"
#include "presenter.h"
#include "screenshot.h"
#include "speaker.h"
#include "view.h"
#include "zelvane/screen_watcher.h"
#include "zelvane/input.h"
#include "zelvane/machine.h"

namespace zelvane::display {
namespace {

struct Options {
    int fd = -1;
    pid_t creator = 0;
    int ready_fd = -1; // where the creator waits for "ready" or why the window could not open
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--fd") == 0)
            options.fd = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--creator") == 0)
            options.creator = static_cast<pid_t>(std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--ready-fd") == 0)
            options.ready_fd = std::atoi(argv[i + 1]);
        else
            return false;
    }
    return options.fd >= 0;
}

// Tells the creator how the window's opening went, once: "ready" or why not.  Without a creator
// waiting, a failure goes to standard error.
void answer(Options& options, const std::string& word) {
    if (options.ready_fd < 0) {
        if (word != "ready") std::fprintf(stderr, "zelvane-display: %s\n", word.c_str());
        return;
    }
    const std::string line = word + "\n";
    if (write(options.ready_fd, line.data(), line.size()) < 0) {
    }
    close(options.ready_fd);
    options.ready_fd = -1;
}

int button_index(Uint8 sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

class Window {
  public:
    explicit Window(Machine& machine) : machine_(machine) {}
    ~Window() {
        presenter_.reset(); // the renderer goes before its window
        if (window_) SDL_DestroyWindow(window_);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool open() {
        SDL_Rect usable{0, 0, 1280, 960};
        SDL_GetDisplayUsableBounds(0, &usable);
        const int scale = default_scale(usable.w, usable.h);
        // made hidden: showing it is asked for below, without SDL's unbounded wait for the desktop
        window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale, 480 * scale,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
        if (!window_) return false;
        presenter_ = std::make_unique<Presenter>();
        std::string error;
        if (!presenter_->open(window_, &error)) return false;
        full_screen_.emplace(window_);
        SDL_ShowCursor(SDL_DISABLE); // the machine's own pointer is drawn in the picture
        showing_.emplace(window_);
        showing_->ask();
        return true;
    }

    // One turn of the loop: false once the window has been closed.  The loop sleeps in SDL until
    // an event comes: input, or the watcher's word that the screen changed.  Frames follow each
    // other at least kFrameGapMs apart, so a program drawing pixel by pixel costs a frame now and
    // then, not one per pixel.
    bool turn() {
        SDL_Event event;
        const Uint32 since = SDL_GetTicks() - presented_at_;
        int wait_ms = pending_ ? static_cast<int>(since >= kFrameGapMs ? 0 : kFrameGapMs - since) : 1000;
        if (auto check = full_screen_->next_check_ms()) wait_ms = std::min(wait_ms, *check);
        if (const int check = showing_->next_check_ms(); check >= 0) wait_ms = std::min(wait_ms, check);
        if (title_until_) {
            const Sint64 left_ms = Sint64(title_until_) - Sint64(SDL_GetTicks());
            wait_ms = std::min(wait_ms, static_cast<int>(std::max<Sint64>(0, left_ms)));
        }
        if (SDL_WaitEventTimeout(&event, wait_ms)) {
            if (!handle(event)) return false;
            while (SDL_PollEvent(&event))
                if (!handle(event)) return false;
        }
        if (leaving_) return false;
        showing_->check();
        if (title_until_ && SDL_TICKS_PASSED(SDL_GetTicks(), title_until_)) {
            SDL_SetWindowTitle(window_, kTitle);
            title_until_ = 0;
        }
        if (full_screen_->settle()) {
            presenter_->redraw_all();
            dirty_ = true;
        }
        if (dirty_ || screen_moved()) pending_ = true;
        if (pending_ && SDL_GetTicks() - presented_at_ >= kFrameGapMs) present();
        // a word that found nothing new to show (the frame went out before it came) arms the
        // watcher again, or the next change would wait for some other event to be seen
        if (rearm_ && !pending_ && watcher_) {
            rearm_ = false;
            watcher_->arm(generation_);
        }
        return true;
    }

    // The watcher's word wakes the loop once the screen differs from what was presented last.
    void watch_with(fronts::ScreenWatcher& watcher) {
        watcher_ = &watcher;
        watcher.arm(generation_);
    }

  private:
    bool handle(const SDL_Event& event) {
        if (event.type == watch_event_) {
            if (event.user.code == kLeave) leaving_ = true;
            if (event.user.code == kScreenChanged) rearm_ = true;
            return true;
        }
        switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN) {
                presenter_->redraw_all();
                dirty_ = true;
            }
            break;
        case SDL_MOUSEMOTION: {
            auto [x, y] = screen_point(view(), event.motion.x, event.motion.y);
            move_pointer(machine_, x, y);
            dirty_ = true;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int button = button_index(event.button.button);
            if (button < 0) break;
            auto [x, y] = screen_point(view(), event.button.x, event.button.y);
            move_pointer(machine_, x, y);
            const auto which = static_cast<MouseButton>(button);
            if (event.type == SDL_MOUSEBUTTONDOWN)
                press_mouse_button(machine_, which);
            else
                release_mouse_button(machine_, which);
            break;
        }
        case SDL_KEYDOWN:
            key(event.key.keysym);
            break;
        default:
            break;
        }
        return true;
    }

    void key(const SDL_Keysym& keysym) {
        if (keysym.scancode == SDL_SCANCODE_RETURN && (keysym.mod & KMOD_ALT)) {
            full_screen_->toggle();
            presenter_->redraw_all();
            dirty_ = true;
            return;
        }
        if (keysym.scancode == SDL_SCANCODE_F12) {
            screenshot();
            return;
        }
        if (auto code = bios_code(keysym.scancode, keysym.mod)) push_key(machine_, *code);
    }

    // The pointer goes through the rectangle the picture was last drawn in.
    Rect view() const { return presenter_->picture_in_window(); }

    void screenshot() {
        std::string error;
        const auto folder = screenshot_folder([](const char* name) { return std::getenv(name); });
        if (auto path = write_numbered_screenshot(machine_.hardware.video, folder, &error)) {
            std::fprintf(stderr, "zelvane-display: screenshot %s\n", path->c_str());
            show_in_title("Zelvane - screenshot " + path->string()); // the folder too: where to look for it
        } else {
            std::fprintf(stderr, "zelvane-display: screenshot failed: %s\n", error.c_str());
            show_in_title("Zelvane - screenshot failed: " + error);
        }
    }
    // A word in the title for a few seconds, then the plain title again.
    void show_in_title(const std::string& text) {
        SDL_SetWindowTitle(window_, text.c_str());
        title_until_ = SDL_GetTicks() + kTitleMs;
        if (title_until_ == 0) title_until_ = 1;
    }

    bool screen_moved() const {
        return machine_.hardware.video.generation.load(std::memory_order_acquire) != generation_ ||
               !(pointer_look(machine_) == look_);
    }

    void present() {
        generation_ = machine_.hardware.video.generation.load(std::memory_order_acquire);
        look_ = pointer_look(machine_);
        dirty_ = false;
        pending_ = false;
        const RowSet changed = frame_.update(machine_.hardware.video, machine_.hardware.mouse);
        presenter_->show(frame_, changed);
        presented_at_ = SDL_GetTicks();
        machine_.probes.presented_generation.store(generation_, std::memory_order_release);
        rearm_ = false;
        if (watcher_) watcher_->arm(generation_);
    }

    Machine& machine_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Presenter> presenter_;
    std::optional<FullScreen> full_screen_;
    std::optional<Showing> showing_;
    fronts::ScreenWatcher* watcher_ = nullptr;
    Frame frame_;
    std::uint32_t generation_ = ~0u;
    PointerLook look_;
    bool dirty_ = true;
    bool pending_ = true;
    bool leaving_ = false;
    bool rearm_ = false;
    Uint32 presented_at_ = 0;
    Uint32 title_until_ = 0; // when the title's message ends; 0: none shown

  public:
    static constexpr Uint32 kFrameGapMs = 4;
    static constexpr Uint32 kTitleMs = 4000;
    static constexpr const char* kTitle = "Zelvane";
    static constexpr Sint32 kScreenChanged = 1, kLeave = 2;
    Uint32 watch_event_ = SDL_RegisterEvents(1);
};

void post(Uint32 event_type, Sint32 code) {
    SDL_Event event{};
    event.type = event_type;
    event.user.code = code;
    SDL_PushEvent(&event);
}

// SIGTERM and SIGHUP close the window as its close button does: the handler writes a byte that
// the creator's watch reads.  Before the window is open there is nothing to close: we just end.
int terminate_pipe[2] = {-1, -1};
volatile std::sig_atomic_t watching = 0;

extern "C" void on_terminate(int sig) {
    if (!watching) _exit(128 + sig);
    if (write(terminate_pipe[1], "t", 1) < 0) {
    }
}

// A thread that waits for the program that started us to end (a descriptor of its end becomes
// readable), or for a termination signal, and tells the window at once, so that the window goes.
class CreatorWatch {
  public:
    CreatorWatch(pid_t creator, Uint32 event_type) {
        if (pipe2(stop_, O_CLOEXEC) != 0) return;
        const int end = creator > 0 ? static_cast<int>(syscall(SYS_pidfd_open, creator, 0)) : -1;
        thread_ = std::thread([this, end, creator, event_type] { run(end, creator, event_type); });
        watching = 1;
    }
    ~CreatorWatch() {
        if (!thread_.joinable()) return;
        if (write(stop_[1], "s", 1) < 0) {
        }
        thread_.join();
        close(stop_[0]);
        close(stop_[1]);
    }
    CreatorWatch(const CreatorWatch&) = delete;
    CreatorWatch& operator=(const CreatorWatch&) = delete;

  private:
    void run(int end, pid_t creator, Uint32 event_type) {
        pollfd fds[3] = {{stop_[0], POLLIN, 0}, {terminate_pipe[0], POLLIN, 0}, {end, POLLIN, 0}};
        const bool looks = creator > 0 && end < 0; // without a pidfd, our parent is looked at now and then
        for (;;) {
            const int n = poll(fds, end >= 0 ? 3 : 2, looks ? 20 : -1);
            if (n < 0 && errno == EINTR) continue;
            if (fds[0].revents) break;
            if (fds[1].revents || fds[2].revents || (looks && getppid() != creator)) {
                post(event_type, Window::kLeave);
                break;
            }
        }
        if (end >= 0) close(end);
    }

    int stop_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace
} // namespace zelvane::display

int main(int argc, char** argv) {
    using namespace zelvane;
    display::Options options;
    if (!display::parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: zelvane-display --fd N [--creator PID]\n");
        return 2;
    }
    std::string error;
    auto mapping = attach_machine(options.fd, &error);
    if (!mapping) {
        std::fprintf(stderr, "zelvane-display: %s\n", error.c_str());
        return 1;
    }
    Machine& machine = *mapping->get();
    std::signal(SIGINT, SIG_IGN); // Ctrl+C in the terminal is for the programs, which end us
    if (pipe2(display::terminate_pipe, O_CLOEXEC) == 0) {
        struct sigaction action {};
        action.sa_handler = display::on_terminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGHUP})
            sigaction(sig, &action, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN); // a screenshot past the file size limit fails and says so
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A press that comes with the window's focus is a click like any other.  Left to itself SDL
    // drops the first press read within 10 ms of reading the focus, and a loop that reads its
    // events late (a busy machine) reads the two together however far apart they came: the
    // learner's click is lost.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Only a desktop will do: left to itself SDL would fall back to an offscreen window nobody
    // sees when the desktop cannot be reached.  A driver the user names is taken as it is.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (!chosen || !*chosen) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && *wayland ? "wayland,x11" : "x11");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        display::answer(options, std::string("cannot reach it: ") + SDL_GetError());
        return 1;
    }
    int status = 0;
    {
        display::Window window(machine);
        if (!window.open()) {
            display::answer(options, SDL_GetError());
            status = 1;
        } else {
            machine.session.display_pid.store(getpid());
            display::answer(options, "ready");
            const auto speaker = display::Speaker::open(machine); // the machine's sound, when a device plays it
            display::CreatorWatch creator_watch(options.creator, window.watch_event_);
            fronts::ScreenWatcher watcher(
                machine, [event = window.watch_event_] { display::post(event, display::Window::kScreenChanged); });
            window.watch_with(watcher);
            while (window.turn()) {
            }
            // Closing the window is switching the machine off: every program ends; so does the
            // end of the program that made the machine, whatever ended it.
            machine.session.display_pid.store(0);
            power_off(machine);
        }
    }
    SDL_Quit();
    return status;
}
