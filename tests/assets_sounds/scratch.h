// A directory of this test process's own for the files a test writes, so that test runs on the
// same machine never share one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

inline std::filesystem::path scratch_path(const std::string& name) {
    const auto dir = std::filesystem::path(testing::TempDir()) / ("zelvane-assets-sounds-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}
