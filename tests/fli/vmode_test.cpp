// The video mode through the BIOS: what dos_set_vmode sets is what the machine and
// dos_get_vmode report.
#include "fli.h"
#include "zelvane/machine.h"

#include <gtest/gtest.h>

namespace {

class VideoMode : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        zelvane::MachineOptions options;
        options.start_display = false;
        options.time_scale = 0;
        auto created = zelvane::create_machine(options);
        ASSERT_TRUE(created);
        mapping_ = std::move(*created);
        zelvane::use_machine(mapping_.get());
    }
    void TearDown() override { zelvane::use_machine(nullptr); }

    zelvane::MachineMapping mapping_;
};

TEST_P(VideoMode, SetModeIsReadBack) {
    dos_set_vmode(GetParam());
    EXPECT_EQ(mapping_->hardware.video.mode, GetParam());
    EXPECT_EQ(dos_get_vmode(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Modes, VideoMode, ::testing::Values(0x13, 0x12, 0x03),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

} // namespace
