// A directory of its own for each test, removed afterwards, and files written into it.
#pragma once

#include "zelvane/test/temp_dir.h"

namespace zelvane::audio::test {

using TempDir = zelvane::test::TempDir;

} // namespace zelvane::audio::test
