// Any bytes as a Standard MIDI File, read as the music library reads its song buffer.
#include <cstddef>
#include <cstdint>

#include "smf.h"
#include "song_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zelvane::audio;
    fuzz::check_and_play(read_smf({data, size}), SongFormat::midi, "read_smf");
    return 0;
}
