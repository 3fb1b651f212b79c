// Song files on disk: opened by the bare name in the current directory (a name that differs only
// in letter case will do) and copied whole into a song buffer, or not at all when the file cannot
// be read or would not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zelvane::audio {

constexpr std::size_t song_buffer_bytes = 60000;

// True when the file was read: its bytes unchanged, the rest of the buffer cleared so that no
// earlier song shows through. False leaves the buffer untouched.
bool read_song_file(const char* name, std::span<std::uint8_t, song_buffer_bytes> buffer);

} // namespace zelvane::audio
