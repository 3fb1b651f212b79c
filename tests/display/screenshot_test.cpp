// F12's screenshots: numbered files in the current directory, and a write that fails (here the
// file size limit) is reported with its reason and leaves no half picture behind.
#include "screenshot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) / ("zv-screenshot-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        old_ = fs::current_path();
        fs::current_path(dir_);
        frame_.size = {640, 480};
        frame_.rgb.resize(640 * 480 * 3);
        std::mt19937 noise(7); // noise does not compress: the picture is large on disk
        for (auto& byte : frame_.rgb) byte = static_cast<std::uint8_t>(noise());
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

    fs::path dir_, old_;
    zelvane::display::Frame frame_;
};

TEST_F(Screenshot, TakeTheNextFreeNumber) {
    std::string error;
    EXPECT_EQ(write_numbered_screenshot(frame_, &error).value_or(error), "zelvane-001.png");
    EXPECT_EQ(write_numbered_screenshot(frame_, &error).value_or(error), "zelvane-002.png");
    EXPECT_GT(fs::file_size(dir_ / "zelvane-002.png"), 640u * 480u);
}

TEST_F(Screenshot, PastTheFileSizeLimitSaysWhyAndLeavesNothing) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* old_handler = std::signal(SIGXFSZ, SIG_IGN); // as the window has it
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const auto name = write_numbered_screenshot(frame_, &error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(name);
    EXPECT_EQ(error, "cannot write zelvane-001.png: File too large");
    EXPECT_FALSE(fs::exists(dir_ / "zelvane-001.png"));
}

} // namespace
