// Little-endian words, as every DOS file format here stores them: read from a byte span whose
// length the caller has checked, appended to a growing file, or set in place in one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zelvane {

inline std::uint16_t le16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Little-endian words one after another from `at` on, each into the next of the fields, as a
// header lays out a run of 16-bit fields.
template <class... Fields> void read_le16s(std::span<const std::uint8_t> bytes, std::size_t at, Fields&... fields) {
    ((fields = static_cast<Fields>(le16(bytes, at)), at += 2), ...);
}

inline void set_le16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void set_le32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
    set_le16(bytes, at, static_cast<std::uint16_t>(value));
    set_le16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

inline void put_le16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void put_le32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put_le16(out, static_cast<std::uint16_t>(value));
    put_le16(out, static_cast<std::uint16_t>(value >> 16));
}

} // namespace zelvane
