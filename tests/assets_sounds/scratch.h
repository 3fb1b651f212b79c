// A directory of this test process's own for the files a test writes, so that test runs on the
// same machine never share one; removed when the process ends.
#pragma once

#include "zelvane/test/temp_dir.h"

#include <filesystem>
#include <string>

inline std::filesystem::path scratch_path(const std::string& name) {
    static const zelvane::test::TempDir dir("zelvane-assets-sounds");
    return dir.file(name);
}
