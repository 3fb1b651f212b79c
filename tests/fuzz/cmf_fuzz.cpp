// Any bytes as a Creative Music File, read as the music library reads its song buffer.
#include <cstddef>
#include <cstdint>

#include "cmf.h"
#include "song_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zelvane::audio;
    fuzz::check_and_play(read_cmf({data, size}), SongFormat::music_file, "read_cmf");
    return 0;
}
