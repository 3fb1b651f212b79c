// The two picture formats the programs read: 4-bit Windows BMP (54-byte headers, colour table at
// 54, pixels at 118, bottom row first) and ZSoft PCX version 5 with four 1-bit planes, each plane
// row run-length encoded on its own.
#pragma once

#include "zelvane/render/image.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zelvane::render {

// Both throw std::invalid_argument for a canvas with an index above 15 or a size the format
// cannot hold.
std::vector<std::uint8_t> encode_bmp4(const Canvas& canvas, const Palette16& palette);
std::vector<std::uint8_t> encode_pcx4(const Canvas& canvas, const Palette16& palette);

// Writes bytes to path, replacing it; the error message on failure.
std::optional<std::string> write_file(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace zelvane::render
