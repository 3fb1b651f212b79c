// Byte-level helpers the song writers share: big-endian words (the little-endian ones are the
// tree's own), text and the variable-length quantity that MIDI-like event streams use for delta
// times.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>
#include "zelvane/little_endian.h"

namespace zelvane::midi {

using Bytes = std::vector<std::uint8_t>;

inline void put_be16(Bytes& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

inline void put_be32(Bytes& out, std::uint32_t value) {
    put_be16(out, std::uint16_t(value >> 16));
    put_be16(out, std::uint16_t(value));
}

using zelvane::put_le16;
using zelvane::set_le16;

inline void put_text(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Seven bits a byte, most significant group first, the high bit set on every byte but the last;
// at most four bytes (values below 2^28).
inline void put_varlen(Bytes& out, std::uint32_t value) {
    std::uint8_t groups[4];
    int count = 0;
    do {
        groups[count++] = std::uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 4);
    while (count > 1)
        out.push_back(groups[--count] | 0x80);
    out.push_back(groups[0]);
}

} // namespace zelvane::midi
