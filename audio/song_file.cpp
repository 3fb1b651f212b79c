// Song files read whole, at most one buffer's worth, opened as DOS opened them.
#include "song_file.h"

#include <dos.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace zelvane::audio {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

bool read_song_file(const char* name, std::span<std::uint8_t, song_buffer_bytes> buffer) {
    if (!name) return false;
    std::unique_ptr<std::FILE, FileCloser> file(dos_fopen(name, "rb"));
    if (!file) return false;
    // one byte more than fits tells a file that is too large
    std::vector<std::uint8_t> bytes(song_buffer_bytes + 1);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get()) || got > song_buffer_bytes) return false;
    std::copy_n(bytes.begin(), got, buffer.begin());
    std::fill(buffer.begin() + long(got), buffer.end(), 0);
    return true;
}

} // namespace zelvane::audio
