// The FM port as a chip: nothing is heard here, so the samples asked for are silence.
#include "fm_port.h"

#include <algorithm>

namespace zelvane::audio {

void FmPortChip::generate(std::span<std::int16_t> stereo) {
    std::fill(stereo.begin(), stereo.end(), 0);
    at_ += stereo.size() / 2;
}

} // namespace zelvane::audio
