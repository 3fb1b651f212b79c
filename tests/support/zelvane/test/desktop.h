// A desktop of the test's own for the tests that open the real window: an X server (Xvfb) on a
// display number it picks itself, the environment that lets a window open, and X tools run on the
// display; programs are started for it through processes.h.
#pragma once
#include "zelvane/test/processes.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zelvane::test {

// Our environment without what would keep the window away (ZELVANE_, DISPLAY and PATH, and the
// further prefixes given), with DISPLAY=display and PATH=path_front:our PATH.
std::vector<std::string> window_environment(const std::string& display, const std::string& path_front,
                                            const std::vector<std::string>& also_dropped = {});

// What an X tool's command line prints on display (its errors left out), stopped after
// limit_seconds when that is not 0.
std::string x_tool_output(const std::string& display, const std::string& command, int limit_seconds = 0);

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

// An X server of width x height at 24 bits, started with our environment, its streams nowhere.
Xvfb quiet_x_server(int width, int height);

} // namespace zelvane::test
