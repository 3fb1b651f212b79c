// The music library's call log for tests: one line per call, appended to the file that
// ZELVANE_MUSIC_LOG names; nothing at all when the variable is not set.
#pragma once

#include <string_view>

namespace zelvane::audio {

void log_music_call(std::string_view line);

} // namespace zelvane::audio
