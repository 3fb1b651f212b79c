// What the web front's tests of input and frames stand on: a machine of the test's own, with no
// window, as a session's.
#pragma once
#include <gtest/gtest.h>

#include "zelvane/machine.h"

namespace zelvane::web {

class MachineTest : public testing::Test {
  protected:
    void SetUp() override {
        MachineOptions options;
        options.start_display = false;
        auto made = create_machine(options);
        ASSERT_TRUE(made);
        mapping = std::move(*made);
    }
    Machine& m() { return *mapping.get(); }
    MachineMapping mapping;
};

} // namespace zelvane::web
