// The music library's call log.
#include "music_log.h"

#include <cstdio>
#include <cstdlib>

namespace zelvane::audio {

void log_music_call(std::string_view line) {
    const char* path = std::getenv("ZELVANE_MUSIC_LOG");
    if (!path || !*path) return;
    std::FILE* log = std::fopen(path, "a");
    if (!log) return;
    std::fprintf(log, "%.*s\n", int(line.size()), line.data());
    std::fclose(log);
}

} // namespace zelvane::audio
