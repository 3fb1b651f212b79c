// The card's block for a page that runs the chip itself, little-endian:
//   u8 'C', u16 frames, u16 n, then n writes of
//     u16 offset (the frame of the block before which it lands), u16 register, u8 value,
//   then, while the sample channel plays, frames / 2 bytes of it: mono 8-bit mu-law at half the
//   chip's rate (pairs of frames averaged), as the rendered stream has it.
// Registers 0x000-0x1FF are the chip's, 0x200 resets it and 0x201 keys everything off.  The
// page's chip takes the blocks one after another, so that it makes what the window makes.
#pragma once
#include <cstdint>
#include <vector>

#include "card_relay.h"

namespace zelvane::web {

inline constexpr std::size_t kCardHeaderBytes = 5;
inline constexpr std::size_t kCardWriteBytes = 5;

std::vector<std::uint8_t> card_message(const audio::CardRelay::Block& block);

} // namespace zelvane::web
