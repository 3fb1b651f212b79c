// A fresh headless machine per test, with graphics started the way every program starts it.
#pragma once
#include "graphics.h"
#include "graphics_state.h"
#include "zelvane/machine.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace zelvane::testing {

using Point = std::pair<int, int>;
using Points = std::set<Point>;

class BareMachine : public ::testing::Test {
  protected:
    void SetUp() override { replace_machine(MachineOptions{.vga = true, .time_scale = 0, .start_display = false}); }
    void TearDown() override { use_machine(nullptr); }

    void replace_machine(const MachineOptions& options) {
        std::string error;
        auto mapping = create_machine(options, &error);
        ASSERT_TRUE(mapping) << error;
        mapping_ = std::move(*mapping);
        use_machine(mapping_.get());
        bgi::state() = bgi::State{}; // a program that has not yet touched the library
    }

    Video& video() { return mapping_->hardware.video; }
    int at(int x, int y) { return video().memory[y * kScreenWidth + x]; }

    // Every pixel that is not colour 0.
    Points lit() {
        Points points;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (at(x, y)) points.insert({x, y});
        return points;
    }

    MachineMapping mapping_;
};

// The same with graphics started in the 640x480 16-colour mode.
class Screen : public BareMachine {
  protected:
    void SetUp() override {
        BareMachine::SetUp();
        registerbgidriver(EGAVGA_driver);
        int driver = VGA, mode = VGAHI;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
    }
};

} // namespace zelvane::testing
