// A fresh headless machine for one test, made this process's machine for its duration.
#pragma once
#include "dos.h"
#include "zelvane/machine.h"

#include <gtest/gtest.h>

namespace zelvane::testing {

inline MachineMapping make_machine(MachineOptions options = {}) {
    options.start_display = false;
    std::string error;
    auto mapping = create_machine(options, &error);
    if (!mapping) ADD_FAILURE() << error;
    return mapping ? std::move(*mapping) : MachineMapping();
}

class MachineTest : public ::testing::Test {
  protected:
    explicit MachineTest(MachineOptions options = {.time_scale = 0}) : mapping_(make_machine(options)) {
        use_machine(mapping_.get());
    }
    ~MachineTest() override { use_machine(nullptr); }

    Machine& m() { return *mapping_.get(); }

    MachineMapping mapping_;
};

// One software interrupt with the four main registers.
inline REGS call(int intno, unsigned ax, unsigned bx = 0, unsigned cx = 0, unsigned dx = 0) {
    REGS in{}, out{};
    in.x.ax = static_cast<unsigned short>(ax);
    in.x.bx = static_cast<unsigned short>(bx);
    in.x.cx = static_cast<unsigned short>(cx);
    in.x.dx = static_cast<unsigned short>(dx);
    int86(intno, &in, &out);
    return out;
}

} // namespace zelvane::testing
