// What the session benchmarks share: an X server of their own, a session of the courseware with
// its window on a machine made here, and the kernel's accounts of a process's memory and time.
#pragma once
#include <sys/types.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zelvane/machine.h"

namespace zelvane::bench {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The run directory, where the programs and their data lie side by side.
const std::string& run_dir();

// Xvfb on a display number it picks itself, ended with the object.
class XServer {
  public:
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    explicit operator bool() const { return !display_.empty(); }
    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// Starts a program with this process's environment minus the variables that choose the machine,
// the display or the sound, plus `env`; its output goes nowhere.
pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& env, const char* dir = nullptr);
// Ends a process started by spawn (SIGTERM, then SIGKILL after a second) and reaps it.
void end(pid_t pid);

// Processor seconds of every thread of the process, from the scheduler's count in nanoseconds.
double cpu_seconds(pid_t pid);
// The share of a core that the processes take over `span`.
double share_of_a_core(const std::vector<pid_t>& pids, std::chrono::milliseconds span);
// Peak resident set of a running process (VmHWM), in kB.
std::optional<long> peak_kb(pid_t pid);
int thread_count(pid_t pid);
// The references for memory: the peak resident set of a program, read from /proc as it ends (it is
// held at its exit under ptrace, so the figure is its own and not this process's), in kB; `true`'s
// is the least any process takes here.
std::optional<long> exit_peak_kb(const char* program);
inline std::optional<long> true_peak_kb() {
    return exit_peak_kb("true");
}
// The reference for processor time: the share of a loop that spins, measured now.
double spinning_share(std::chrono::milliseconds span = 2000ms);

double median(std::vector<double> values);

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
    bool settle(std::chrono::milliseconds still = 500ms, std::chrono::milliseconds limit = 20000ms);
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

} // namespace zelvane::bench
