// How the text fuzz targets read their input: six bytes of settings, a text up to the first
// zero byte, and after it the font file.  The seed maker writes the same layout.
//   byte 0     flags (what each target makes of them is its own)
//   bytes 1-4  x and y, 16-bit little-endian, folded into a band around the screen
//   byte 5     the colour argument
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace fuzz {

inline constexpr std::size_t kTextSettings = 6;

struct TextInput {
    std::uint8_t flags;
    int x, y;
    int colour;
    std::vector<char> text; // exactly the text and its terminating zero: a read past it shows
    std::span<const std::uint8_t> font;
};

inline std::optional<TextInput> split_text_input(std::span<const std::uint8_t> in) {
    if (in.size() < kTextSettings) return std::nullopt;
    // 64 pixels beyond every edge, so that the clipping at each one is reached
    const auto fold = [](std::uint16_t raw, int extent) { return -64 + raw % (extent + 128); };
    TextInput t;
    t.flags = in[0];
    t.x = fold(static_cast<std::uint16_t>(in[1] | in[2] << 8), 640);
    t.y = fold(static_cast<std::uint16_t>(in[3] | in[4] << 8), 480);
    t.colour = in[5];
    const std::span<const std::uint8_t> rest = in.subspan(kTextSettings);
    const void* zero = std::memchr(rest.data(), 0, rest.size());
    const std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - rest.data()) : rest.size();
    t.text.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(length));
    t.text.push_back(0);
    t.font = zero ? rest.subspan(length + 1) : std::span<const std::uint8_t>();
    return t;
}

} // namespace fuzz
