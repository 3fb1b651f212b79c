// The OPL3's key bits as its register file holds them: the nine voices of each register set
// (bit 5 of 0xB0-0xB8) and the rhythm section's five drums (0xBD, when rhythm mode is on).
// The chip here and the relay that hands writes to a chip elsewhere read them the same way.
#pragma once

#include <array>
#include <cstdint>

namespace zelvane::audio {

using OplRegisters = std::array<std::uint8_t, 0x200>;

inline bool any_key_down(const OplRegisters& registers) {
    for (int bank : {0x000, 0x100})
        for (int channel = 0; channel < 9; ++channel)
            if (registers[std::size_t(bank + 0xB0 + channel)] & 0x20) return true;
    return (registers[0xBD] & 0x20) && (registers[0xBD] & 0x1F);
}

// Every voice and drum keyed off, pitches kept: write(reg, value) for each register that changes.
template <class Write> void key_everything_off(const OplRegisters& registers, Write&& write) {
    for (int bank : {0x000, 0x100})
        for (int channel = 0; channel < 9; ++channel) {
            const auto reg = std::uint16_t(bank + 0xB0 + channel);
            if (registers[reg] & 0x20) write(reg, std::uint8_t(registers[reg] & ~0x20));
        }
    if (registers[0xBD] & 0x1F) write(std::uint16_t(0xBD), std::uint8_t(registers[0xBD] & ~0x1F));
}

} // namespace zelvane::audio
