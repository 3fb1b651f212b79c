// A desktop of the test's own for the tests that open the real window: an X server (Xvfb) on a
// display number it picks itself, programs started as a user starts them, the environment that
// lets their window open, X tools run on the display, and a wait for a condition.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zelvane::test {

// How a child's standard streams are given: a descriptor of ours, or one of these.
inline constexpr int kOurStream = -1; // the stream stays the one we have
inline constexpr int kDevNull = -2;   // the stream is /dev/null

struct Spawning {
    int in = kOurStream, out = kOurStream, err = kOurStream;
    std::string dir = {};  // where the child starts (empty: where we are)
    bool own_group = true; // a process group of its own, so that it and all it starts end together
};

// Starts words (the first a path, or a name found on our PATH) with env as its whole environment;
// the child's pid, or -1.
pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& env, const Spawning& how = {});

// Our environment without the variables whose entries start with one of the prefixes ("DISPLAY=").
std::vector<std::string> environment_without(const std::vector<std::string>& prefixes);

// Our environment without what would keep the window away (ZELVANE_, DISPLAY and PATH, and the
// further prefixes given), with DISPLAY=display and PATH=path_front:our PATH.
std::vector<std::string> window_environment(const std::string& display, const std::string& path_front,
                                            const std::vector<std::string>& also_dropped = {});

// What an X tool's command line prints on display (its errors left out), stopped after
// limit_seconds when that is not 0.
std::string x_tool_output(const std::string& display, const std::string& command, int limit_seconds = 0);

// Asks done every step until it says yes (true) or limit has passed (false).
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit,
                std::chrono::milliseconds step = std::chrono::milliseconds(2));

// A process that is running: not gone, and not a zombie waiting for its parent.
bool running(pid_t pid);

// An X server of the test's own for as long as it lives, at size ("1024x768x24"); display() is
// empty when none started within wait.
class Xvfb {
  public:
    Xvfb(const std::string& size, const std::vector<std::string>& env, const Spawning& how,
         std::chrono::milliseconds wait = std::chrono::milliseconds(5000));
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace zelvane::test
