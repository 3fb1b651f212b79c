// Packs FM instrument settings into the bytes the OPL registers take.
#include "midi/opl_instrument.h"

namespace zelvane::midi {
namespace {

std::uint8_t characteristic(const OplOperator& op) {
    return std::uint8_t((op.tremolo ? 0x80 : 0) | (op.vibrato ? 0x40 : 0) | (op.sustaining ? 0x20 : 0) |
                        (op.key_scale_rate ? 0x10 : 0) | (op.multiple & 0x0F));
}
std::uint8_t scaling_level(const OplOperator& op) {
    return std::uint8_t(((op.key_scale_level & 3) << 6) | (op.level & 0x3F));
}
std::uint8_t attack_decay(const OplOperator& op) {
    return std::uint8_t(((op.attack & 15) << 4) | (op.decay & 15));
}
std::uint8_t sustain_release(const OplOperator& op) {
    return std::uint8_t(((op.sustain & 15) << 4) | (op.release & 15));
}

} // namespace

std::array<std::uint8_t, 16> instrument_record(const OplInstrument& in) {
    const OplOperator& m = in.modulator;
    const OplOperator& c = in.carrier;
    return {characteristic(m),
            characteristic(c),
            scaling_level(m),
            scaling_level(c),
            attack_decay(m),
            attack_decay(c),
            sustain_release(m),
            sustain_release(c),
            std::uint8_t(m.wave & 3),
            std::uint8_t(c.wave & 3),
            std::uint8_t(((in.feedback & 7) << 1) | (in.additive ? 1 : 0)),
            0,
            0,
            0,
            0,
            0};
}

} // namespace zelvane::midi
