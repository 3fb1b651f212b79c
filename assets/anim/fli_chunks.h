// The FLI chunk bodies the encoder chooses between, each without its 6-byte chunk header.
#pragma once

#include "anim/fli_encoder.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zelvane::anim {

enum class ChunkType : std::uint16_t { colour = 11, line_delta = 12, black = 13, byte_run = 15, copy = 16 };

std::vector<std::uint8_t> colour_chunk(const Palette& palette);
std::vector<std::uint8_t> byte_run_chunk(const Picture& picture);
std::vector<std::uint8_t> copy_chunk(const Picture& picture);
// Empty when the two pictures are the same: the frame then needs no chunk at all.
std::optional<std::vector<std::uint8_t>> line_delta_chunk(const Picture& before, const Picture& after);

} // namespace zelvane::anim
