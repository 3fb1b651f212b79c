// A session of the courseware shown in its real window on an X server, with its machine made
// here, and an X client that reads the server's picture and makes input as a user does (XTest):
// what the window's benchmarks measure with.  No test framework here.
#pragma once
#include <sys/types.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "zelvane/machine.h"

namespace zelvane::test {

// Starts a program with our environment minus the variables that choose the machine, the display
// or the sound, plus `env`, in dir (empty: where we are); its output goes nowhere.  Its pid, or -1.
pid_t start_quietly(const std::vector<std::string>& words, const std::vector<std::string>& env,
                    const std::string& dir = {});

// A session of the courseware shown in its window: the machine is made here, the window
// started on it, and the programs find it through their environment.  With `music` the songs
// are made as for a sound card and written away in real time.
class WindowedSession {
  public:
    WindowedSession(const std::string& display, bool music);
    ~WindowedSession();
    WindowedSession(const WindowedSession&) = delete;
    WindowedSession& operator=(const WindowedSession&) = delete;

    explicit operator bool() const { return window_ > 0; }
    // Starts a program in the run directory (a first program; it may start others).
    bool start(const std::vector<std::string>& command);
    // Waits until every program of the session waits for input and the window has shown a
    // screen that stayed still for `still`; false when that did not happen within `limit`.
    bool settle(std::chrono::milliseconds still = std::chrono::milliseconds(500),
                std::chrono::milliseconds limit = std::chrono::milliseconds(20000));
    // Input as the window gives it to the machine.
    void click(int x, int y);
    void key(std::uint16_t code);

    Machine& machine() { return *mapping_.get(); }
    pid_t window() const { return window_; }
    pid_t program() const { return program_; }
    // The window and every program of the session now.
    std::vector<pid_t> processes() const;
    // The name of a program of the session ("tutorix"), as its slot records it.
    static std::string name_of(const Machine& m, pid_t pid);

  private:
    MachineMapping mapping_;
    std::vector<std::string> env_;
    pid_t window_ = -1, program_ = -1;
};

// A connection to the X server for reading its picture and making input as a user does (XTest).
class XClient {
  public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    explicit operator bool() const { return display_ != nullptr; }

    // The root window's pixels in a rectangle, 0x00RRGGBB row after row.
    std::vector<std::uint32_t> read(int x, int y, int w, int h);
    // Moves the pointer as a mouse would (an XTest event), and sends it at once.
    void move_pointer(int x, int y);
    void button(bool down);
    // The window whose title is exactly `title`, and where it lies on the screen; false if none.
    bool find_window(const std::string& title, int& x, int& y, int& w, int& h);

  private:
    Display* display_ = nullptr;
};

} // namespace zelvane::test
