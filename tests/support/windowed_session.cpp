/*
 * Runs the display program and, on request, one more program on a machine the test creates, and
 * observes and operates them from two sides. The session keeps the machine's mapping and names its
 * descriptor to the children in their environment; its clicks and keys go straight into the
 * machine, and it judges rest by the video generation and the states of the programs. The X client
 * works from the screen's side: it finds a window by title, reads pixels and moves the server's
 * pointer. A session is constructed, given a program, left to settle and then used; its destructor
 * ends the children.
 */
#include "zelvane/test/windowed_session.h"
#include "zelvane/test/processes.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "zelvane/input.h"

namespace zelvane::test {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {
const std::string kRunDir = ZELVANE_RUN_DIR;
} // namespace

pid_t start_quietly(const std::vector<std::string>& words, const std::vector<std::string>& env,
                    const std::string& dir) {
    // The inherited values go before env is added, so each of these names appears only as the
    // caller gives it; with two entries of one name it would depend on the reader which one
    // counts.
    std::vector<std::string> all = environment_without(
        {"ZELVANE_HEADLESS=", std::string(kMachineFdVariable) + "=", "SDL_AUDIODRIVER=", "DISPLAY="});
    all.insert(all.end(), env.begin(), env.end());
    return spawn(words, all, {.out = kDevNull, .err = kDevNull, .dir = dir, .own_group = false});
}

WindowedSession::WindowedSession(const std::string& display, bool music) {
    std::string error;
    auto mapping = create_machine({.mouse = true, .vga = true, .time_scale = 1, .start_display = false}, &error);
    // On failure the mapping stays empty and no window is started. The destructor checks for that,
    // and callers have to before they use the machine.
    if (!mapping) {
        std::fprintf(stderr, "windowed session: %s\n", error.c_str());
        return;
    }
    mapping_ = std::move(*mapping);
    // The number has a meaning in a child only because the child inherits the descriptor under the
    // same number.
    const std::string fd = std::to_string(mapping_.fd());
    env_ = {"DISPLAY=" + display, std::string(kMachineFdVariable) + "=" + fd};
    if (music) {
        // with SDL's dummy driver the music would not be made at all
        env_.push_back("SDL_AUDIODRIVER=disk");
        env_.push_back("SDL_DISKAUDIOFILE=/dev/null");
    } else {
        env_.push_back("SDL_AUDIODRIVER=dummy");
    }
    window_ = start_quietly({kRunDir + "/zelvane-display", "--fd", fd, "--creator", std::to_string(getpid())}, env_);
}

WindowedSession::~WindowedSession() {
    if (!mapping_) return;
    // The power goes off first, so the program has up to three seconds to end by itself before
    // end_process is called.
    power_off(machine());
    if (program_ > 0) {
        const auto until = Clock::now() + 3s;
        while (Clock::now() < until && waitpid(program_, nullptr, WNOHANG) != program_)
            std::this_thread::sleep_for(5ms);
        end_process(program_);
    }
    end_process(window_);
}

bool WindowedSession::start(const std::vector<std::string>& command) {
    std::vector<std::string> words = command;
    // The first word is a program's name within the run directory, and command must not be empty.
    words[0] = kRunDir + "/" + words[0];
    program_ = start_quietly(words, env_, kRunDir);
    return program_ > 0;
}

// Waits until the session has been at rest for the whole of still, and returns false when limit
// passes first.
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
        // A new picture, a running program or no program waiting for input starts the period anew:
        // with still at 300 ms, a change seen at 250 ms puts the earliest success at about 550 ms.
        if (now != generation || busy || !waiting) {
            generation = now;
            since = Clock::now();
            continue;
        }
        // Rest in the machine is not enough: the window must also have presented this same
        // generation, or a reader of the screen could still get the picture before it.
        if (Clock::now() - since >= still && m.probes.presented_generation.load() == now) return true;
    }
    return false;
}

void WindowedSession::click(int x, int y) {
    move_pointer(machine(), x, y);
    press_mouse_button(machine(), MouseButton::Left);
    // The button is held for a fixed time so that the program can notice the press; unlike
    // click_read, nothing here confirms that it did.
    std::this_thread::sleep_for(50ms);
    release_mouse_button(machine(), MouseButton::Left);
}

void WindowedSession::key(std::uint16_t code) {
    push_key(machine(), code);
}

// Lists the window first and then the programs that hold a slot, so a program just started is
// missing until its slot has a pid.
std::vector<pid_t> WindowedSession::processes() const {
    std::vector<pid_t> pids;
    if (window_ > 0) pids.push_back(window_);
    for (const auto& slot : mapping_.get()->session.programs)
        if (const pid_t pid = slot.pid.load(); pid > 0) pids.push_back(pid);
    return pids;
}

std::string WindowedSession::name_of(const Machine& m, pid_t pid) {
    // The length is bounded by the field, so a name that fills it without a closing zero is still
    // read correctly. A pid that no slot holds is taken for the window's.
    for (const auto& slot : m.session.programs)
        if (slot.pid.load() == pid) return std::string(slot.name, strnlen(slot.name, sizeof slot.name));
    return "zelvane-display";
}

// The handler set here holds for the whole process, not just this connection; Xlib's default one
// would end the process at the first X error.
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
    // An area that cannot be read, such as one reaching past the screen, gives zeros at the full
    // size. Pixels lie row by row: with w = 10, column 2 of row 1 is at index 12.
    if (!image) return out;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            out[static_cast<std::size_t>(row) * w + col] =
                static_cast<std::uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFF;
    XDestroyImage(image);
    return out;
}

void XClient::move_pointer(int x, int y) {
    // Screen -1 means the one the pointer is on. The flush sends the request without waiting for
    // the server, so the move may still be pending on return.
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XFlush(display_);
}

void XClient::button(bool down) {
    XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
    XFlush(display_);
}

namespace {
// Searches depth first, a window before its children, and stops at the first title that matches
// exactly; found is written only then.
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
    // A window that has gone meanwhile fails here, and the caller's loop goes on with its
    // siblings.
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return false;
    bool hit = false;
    for (unsigned i = 0; i < count && !hit; ++i)
        hit = find_in(d, children[i], title, found);
    // Xlib allocates the list of children, and it may be null when there are none.
    if (children) XFree(children);
    return hit;
}
} // namespace

bool XClient::find_window(const std::string& title, int& x, int& y, int& w, int& h) {
    Window found = 0;
    if (!find_in(display_, DefaultRootWindow(display_), title, found)) return false;
    XWindowAttributes a{};
    // Viewable means that the window and all its ancestors are mapped. On this or the earlier
    // failure the caller's four values stay untouched.
    if (!XGetWindowAttributes(display_, found, &a) || a.map_state != IsViewable) return false;
    Window child = 0;
    // A window's own position is relative to its parent, which may be a window manager's frame.
    // Translating its corner to the root gives the screen coordinates that read and move_pointer
    // take.
    XTranslateCoordinates(display_, found, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    w = a.width;
    h = a.height;
    return true;
}

} // namespace zelvane::test
