// The card's orders beside the chip's own registers.
#include "fm_renderer.h"

namespace zelvane::audio {

void FmRenderer::apply(std::uint16_t reg, std::uint8_t value) {
    switch (reg) {
    case kFmResetChip:
        chip_.reset();
        return;
    case kFmKeysOff:
        chip_.keys_off();
        return;
    default:
        if (reg < 0x200) chip_.write(reg, value);
        return;
    }
}

} // namespace zelvane::audio
