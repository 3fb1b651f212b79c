// zelvane-display: the window on the machine.  It shows video memory through the palette with the
// mouse pointer drawn over it, feeds the mouse and the keyboard into the machine, and powers the
// machine off when the window is closed.  It leaves when the program that started it ends.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include "frame.h"
#include "full_screen.h"
#include "keymap.h"
#include "picture.h"
#include "presenter.h"
#include "screenshot.h"
#include "view.h"
#include "zelvane/input.h"
#include "zelvane/machine.h"

namespace zelvane::display {
namespace {

struct Options {
    int fd = -1;
    pid_t creator = 0;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--fd") == 0)
            options.fd = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--creator") == 0)
            options.creator = static_cast<pid_t>(std::atoi(argv[i + 1]));
        else
            return false;
    }
    return options.fd >= 0;
}

// The creator started us, so it is our parent for as long as it lives.
bool alive(pid_t creator) { return creator <= 0 || getppid() == creator; }

int button_index(Uint8 sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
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
        window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale,
                                   480 * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return false;
        presenter_ = std::make_unique<Presenter>();
        std::string error;
        if (!presenter_->open(window_, &error)) return false;
        full_screen_.emplace(window_);
        SDL_ShowCursor(SDL_DISABLE); // the machine's own pointer is drawn in the picture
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
        if (title_until_) {
            const Sint64 left_ms = Sint64(title_until_) - Sint64(SDL_GetTicks());
            wait_ms = std::min(wait_ms, static_cast<int>(std::max<Sint64>(0, left_ms)));
        }
        if (SDL_WaitEventTimeout(&event, wait_ms)) {
            if (!handle(event)) return false;
            while (SDL_PollEvent(&event))
                if (!handle(event)) return false;
        }
        if (creator_gone_) return false;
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
        return true;
    }

    bool creator_gone() const { return creator_gone_; }

private:
    bool handle(const SDL_Event& event) {
        if (event.type == watch_event_) {
            if (event.user.code == kCreatorGone) creator_gone_ = true;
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
            show_in_title("Zelvane - screenshot " + path->filename().string());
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
    }

    Machine& machine_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Presenter> presenter_;
    std::optional<FullScreen> full_screen_;
    Frame frame_;
    std::uint32_t generation_ = ~0u;
    PointerLook look_;
    bool dirty_ = true;
    bool pending_ = true;
    bool creator_gone_ = false;
    Uint32 presented_at_ = 0;
    Uint32 title_until_ = 0; // when the title's message ends; 0: none shown

public:
    static constexpr Uint32 kFrameGapMs = 4;
    static constexpr Uint32 kTitleMs = 4000;
    static constexpr const char* kTitle = "Zelvane";
    static constexpr Sint32 kScreenChanged = 1, kCreatorGone = 2;
    Uint32 watch_event_ = SDL_RegisterEvents(1);
};

// A thread that sleeps on the machine until the screen changes (the programs wake it) and tells
// the window through an SDL event; it also notices when the program that started us is gone.
class Watcher {
public:
    Watcher(Machine& machine, Uint32 event_type, pid_t creator)
        : thread_([this, &machine, event_type, creator] { run(machine, event_type, creator); }) {}
    ~Watcher() {
        stop_ = true;
        thread_.join();
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

private:
    void run(Machine& machine, Uint32 event_type, pid_t creator) {
        std::uint32_t seen = machine.hardware.video.generation.load();
        while (!stop_) {
            const std::uint32_t now = wait_video_change(machine, seen, 200);
            if (now != seen) {
                seen = now;
                post(event_type, Window::kScreenChanged);
            }
            if (!alive(creator)) {
                post(event_type, Window::kCreatorGone);
                return;
            }
        }
    }
    static void post(Uint32 event_type, Sint32 code) {
        SDL_Event event{};
        event.type = event_type;
        event.user.code = code;
        SDL_PushEvent(&event);
    }

    std::atomic<bool> stop_{false};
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
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "zelvane-display: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    {
        display::Window window(machine);
        if (!window.open()) {
            std::fprintf(stderr, "zelvane-display: %s\n", SDL_GetError());
            status = 1;
        } else {
            machine.session.display_pid.store(getpid());
            display::Watcher watcher(machine, window.watch_event_, options.creator);
            while (window.turn()) {
            }
            if (!window.creator_gone()) {
                // Closing the window is switching the machine off: every program ends.
                machine.hardware.power.store(0);
                wake_programs(machine);
            }
        }
    }
    machine.session.display_pid.store(0);
    SDL_Quit();
    return status;
}
