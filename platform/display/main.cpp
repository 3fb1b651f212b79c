// zelvane-display: the window on the machine.  It shows video memory through the palette with the
// mouse pointer drawn over it, feeds the mouse and the keyboard into the machine, and powers the
// machine off when the window is closed.  It leaves when the program that started it ends.
#include <SDL2/SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "keymap.h"
#include "picture.h"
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
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool open() {
        SDL_Rect usable{0, 0, 1280, 960};
        SDL_GetDisplayUsableBounds(0, &usable);
        const int scale = default_scale(usable.w, usable.h);
        window_ = SDL_CreateWindow("Zelvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale,
                                   480 * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return false;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return false;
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
        const int wait_ms = pending_ ? static_cast<int>(since >= kFrameGapMs ? 0 : kFrameGapMs - since) : 1000;
        if (SDL_WaitEventTimeout(&event, wait_ms)) {
            if (!handle(event)) return false;
            while (SDL_PollEvent(&event))
                if (!handle(event)) return false;
        }
        if (creator_gone_) return false;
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
            dirty_ = true; // exposed, resized, restored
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
            const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            dirty_ = true;
            return;
        }
        if (keysym.scancode == SDL_SCANCODE_F12) {
            Frame shot;
            compose(machine_, false, shot);
            std::string error;
            if (auto name = write_numbered_screenshot(shot, &error))
                std::fprintf(stderr, "zelvane-display: screenshot %s\n", name->c_str());
            else
                std::fprintf(stderr, "zelvane-display: screenshot failed: %s\n", error.c_str());
            return;
        }
        if (auto code = bios_code(keysym.scancode, keysym.mod)) push_key(machine_, *code);
    }

    Rect view() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return picture_rect(w, h);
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
        compose(machine_, true, frame_);
        upload();
        int out_w = 0, out_h = 0;
        SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
        const Rect r = picture_rect(out_w, out_h);
        const SDL_Rect dest{r.x, r.y, r.w, r.h};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
        SDL_RenderPresent(renderer_);
        presented_at_ = SDL_GetTicks();
        machine_.probes.presented_generation.store(generation_, std::memory_order_release);
    }

    // 640x480 goes up sharp (nearest); 320x200 is first scaled up by whole pixels, then smoothed once
    // into the 4:3 picture, so that its rows stay even.
    void upload() {
        const bool low = frame_.size.width == 320;
        const int factor = low ? 4 : 1;
        const int w = frame_.size.width * factor, h = frame_.size.height * factor;
        if (!texture_ || w != texture_w_ || h != texture_h_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, w, h);
            texture_w_ = w;
            texture_h_ = h;
            if (texture_) SDL_SetTextureScaleMode(texture_, low ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        }
        if (!texture_) return;
        if (factor == 1) {
            SDL_UpdateTexture(texture_, nullptr, frame_.rgb.data(), frame_.size.width * 3);
            return;
        }
        scaled_.resize(static_cast<size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* src = &frame_.rgb[static_cast<size_t>(y / factor) * frame_.size.width * 3];
            std::uint8_t* dst = &scaled_[static_cast<size_t>(y) * w * 3];
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = src + (x / factor) * 3;
                dst[x * 3] = p[0];
                dst[x * 3 + 1] = p[1];
                dst[x * 3 + 2] = p[2];
            }
        }
        SDL_UpdateTexture(texture_, nullptr, scaled_.data(), w * 3);
    }

    Machine& machine_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texture_w_ = 0, texture_h_ = 0;
    Frame frame_;
    std::vector<std::uint8_t> scaled_;
    std::uint32_t generation_ = ~0u;
    PointerLook look_;
    bool dirty_ = true;
    bool pending_ = true;
    bool creator_gone_ = false;
    Uint32 presented_at_ = 0;

public:
    static constexpr Uint32 kFrameGapMs = 4;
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
