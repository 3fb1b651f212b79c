// The picture as the page is sent it: colour indices of the changed rows, the colours the
// indices show as, and the pointer's shape and place, so that the page draws the pointer over
// the picture itself and a moving pointer costs a few dozen bytes.
//
// A frame, little-endian:
//   u8 'F', u16 width, u16 height, u8 flags (1 colours follow, 2 pointer follows)
//   [colours: 256 x (red, green, blue), the colour each index shows as]
//   [pointer: u8 shown, i16 left, i16 top (hot spot applied, in picture pixels),
//             16 x u16 screen mask, 16 x u16 cursor mask]
//   u16 spans, then per span: u16 y, u16 x, u16 length, length indices
// A change of size sends every row, the colours and the pointer.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "protocol.h"
#include "zelvane/machine.h"
#include "zelvane/screen.h"

namespace zelvane::web {

inline constexpr std::uint8_t kFrameColours = 1, kFramePointer = 2;

struct PointerState {
    bool shown = false;
    std::int16_t left = 0, top = 0;
    std::array<std::uint16_t, 16> screen_mask{}, cursor_mask{};
    bool operator==(const PointerState&) const = default;
};

// The indices of the picture now on show (text mode: a black 640x480 screen), the colours they
// show as, and the pointer as the page must draw it.
struct Picture {
    ScreenSize size;
    std::vector<std::uint8_t> indices;
    std::array<Rgb, 256> colours{};
    PointerState pointer;
};
void capture(const Machine& machine, Picture& picture);

// Keeps what the page was last sent and turns the next picture into the frame that brings the
// page up to date.
class FrameEncoder {
  public:
    // The frame for the machine's state now, or an empty message when the page shows it already.
    // The video generation read before the state is kept: a change after it is seen next time.
    std::vector<std::uint8_t> encode(const Machine& machine);
    std::vector<std::uint8_t> encode(const Picture& picture);
    std::uint32_t generation() const { return generation_; }
    // The next frame sends everything (a page that starts afresh).
    void reset() { sent_ = false; }

  private:
    Picture last_;
    Picture next_;
    bool sent_ = false;
    std::uint32_t generation_ = 0;
};

} // namespace zelvane::web
