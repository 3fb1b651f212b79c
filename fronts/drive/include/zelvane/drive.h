// The headless test driver: a machine without a window, one program started in it, and the
// steps a person would take (move, click, type) together with what they would check (pixels,
// colours, mode, output, exit status).  zelvane-drive is its command line; tests use it directly.
#pragma once
#include "zelvane/input.h"
#include "zelvane/machine.h"
#include "zelvane/screen.h"
#include "zelvane/steps.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zelvane::drive {

struct Options {
    std::string dir;            // the program's working directory; empty: the current one
    int time_scale = 0;         // 0: delays return at once (--speed fast); 1: real time
    bool mouse = true;          // false: the machine has no mouse driver
    bool vga = true;            // false: initgraph fails as without a VGA card
    int timeout_ms = 10000;     // the limit of each waiting step
    bool forward_output = true; // pass the programs' output through to ours while keeping it
    std::string audio_path;     // non-empty: the session's sound recorded there as WAV (--audio FILE)
};

class Recorder;

// Held: the step did what it says or its expectation held (exit status 0).  Failed: an
// expectation did not hold (1).  Error: bad usage, a program that cannot start, or a waiting
// step that ran out of time (2).
enum class Outcome { Held, Failed, Error };

struct StepResult {
    Outcome outcome = Outcome::Held;
    std::string message; // what was seen, for Failed and Error
    static StepResult held() { return {}; }
    static StepResult failed(std::string m) { return {Outcome::Failed, std::move(m)}; }
    static StepResult error(std::string m) { return {Outcome::Error, std::move(m)}; }
    explicit operator bool() const { return outcome == Outcome::Held; }
};

class Session {
  public:
    // Creates the headless machine and starts program (found as the command interpreter finds
    // it, from options.dir) with its arguments.  Null with a message when it cannot start.
    static std::unique_ptr<Session> start(const Options& options, const std::vector<std::string>& command,
                                          std::string* error = nullptr);
    ~Session(); // powers the machine off and leaves no program of the session running
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Machine& machine() const { return *mapping_.get(); }
    pid_t pid() const { return pid_; }

    // One step as written in a script ("click 320 240", "rgb 0 0 5555FF", ...); a line that is
    // no step is an Error that says its form.
    StepResult run(std::string_view step);
    StepResult perform(const Step& step);

    StepResult move(int x, int y);
    // press, release and key return once a program's poll has seen the new input
    StepResult press(MouseButton button);
    StepResult release(MouseButton button);
    StepResult click(int x, int y, MouseButton button);
    // press and release land together, before any program looks (a touchpad tap)
    StepResult tap(int x, int y, MouseButton button);
    StepResult key(std::uint16_t code);
    StepResult type(std::string_view text);
    // Waits until every program of the session waits for input (or for a child that is itself
    // attached) and video memory has not changed for quiet_ms.
    StepResult idle(int quiet_ms = 40);
    StepResult sleep(int ms);
    StepResult snapshot(const std::string& png_path);
    StepResult expect_pixel(int x, int y, int index);
    StepResult expect_rgb(int x, int y, Rgb colour);
    StepResult expect_mode(int mode);
    StepResult expect_running(std::string_view name);
    StepResult expect_stdout(std::string_view text);
    // The progress record: printed in words ("progress: modtour 5/35") on standard output, or
    // expected to say text (its words or its first words); wait_progress waits for that.
    StepResult print_progress();
    StepResult expect_progress(std::string_view text);
    StepResult wait_progress(std::string_view text);
    // Waits for the program to end; with a code, expects that exit status.
    StepResult exit(std::optional<int> code);

    // Standard output of the programs so far (forwarded output is read as the driver waits).
    const std::string& output();
    // The program's exit status once it has ended (128 + signal when a signal ended it).
    std::optional<int> exit_status();
    // Powers off, waits a moment for the programs to end, then ends whatever is left.
    void shutdown();

    struct Key {
        explicit Key() = default;
    }; // only start() makes sessions
    Session(Key, Options options, MachineMapping mapping);

  private:
    bool settled();
    void pump_output(int wait_ms);
    StepResult wait_seen(const std::atomic<std::uint32_t>& seen, std::uint32_t seq, const char* what);
    bool anything_alive();

    Options options_;
    MachineMapping mapping_;
    pid_t pid_ = -1;
    bool shut_down_ = false;
    std::optional<int> status_;
    int out_fd_ = -1, err_fd_ = -1;
    std::string stdout_;
    std::unique_ptr<Recorder> recorder_; // plays the machine's sound card into the WAV file
};

// An 8-bit RGB picture as PNG.
bool write_png(const std::string& path, ScreenSize size, const std::vector<std::uint8_t>& rgb, std::string* error);

// The command line of zelvane-drive; returns its exit status.
int run_command_line(int argc, char** argv);
extern const char* const kUsage;

} // namespace zelvane::drive
