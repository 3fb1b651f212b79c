// A song buffer told by its first four bytes.
#include "song.h"

#include "cmf.h"
#include "smf.h"

#include <algorithm>

namespace zelvane::audio {

Song read_song(std::span<const std::uint8_t> buffer) {
    const auto starts_with = [&](const char* tag) {
        return buffer.size() >= 4 && std::equal(buffer.begin(), buffer.begin() + 4, tag);
    };
    if (starts_with("MThd")) return read_smf(buffer);
    if (starts_with("CTMF")) return read_cmf(buffer);
    return {};
}

} // namespace zelvane::audio
