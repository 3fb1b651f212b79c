// The window's picture at the screen's own size (640x480, or 320x200 in mode 13h): video memory
// turned into 32-bit colours through the palette and the DAC in a buffer that lives as long as
// the window, with the machine's pointer laid over it.  Each update converts only the rows that
// changed since the last one: rows whose video memory differs from the copy kept of it, every
// row when the mode, the palette registers or the DAC changed, and the rows under the pointer
// where it was and where it is when it moved or changed its shape.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

#include "zelvane/machine.h"
#include "zelvane/screen.h"

namespace zelvane::display {

// Rows of the picture, top to bottom; a set bit is a row that changed.
using RowSet = std::bitset<kScreenHeight>;

// A run of changed rows [first, first + count).
struct RowBand {
    int first = 0, count = 0;
};
// The changed rows of `rows` (within `height`) as runs, top to bottom, into `bands` (emptied
// first; its storage is kept for the next frame).
void row_bands(const RowSet& rows, int height, std::vector<RowBand>& bands);

class Frame {
  public:
    Frame();

    // Brings the picture up to date with the machine; returns the rows that changed (all of
    // them after a change of mode).  The pointer is drawn when the driver shows it.
    RowSet update(const Video& video, const MouseDriver& mouse);
    // Forgets everything, so that the next update converts the whole picture.
    void invalidate() { valid_ = false; }

    ScreenSize size() const { return size_; }
    // One 0x00RRGGBB word per pixel, row after row, size().width words a row.
    std::span<const std::uint32_t> pixels() const {
        return {rgb_.data(), static_cast<std::size_t>(size_.width) * size_.height};
    }
    int pitch_bytes() const { return size_.width * 4; }

  private:
    struct Pointer {
        bool shown = false;
        int left = 0, top = 0; // picture pixel of the shape's top left corner
        MouseShape shape{};
        bool operator==(const Pointer& other) const;
    };
    Pointer pointer_of(const Video& video, const MouseDriver& mouse) const;
    bool colours_changed(const Video& video) const;
    void take_colours(const Video& video);
    void convert_row(int y);
    void lay_pointer(const Pointer& pointer);

    bool valid_ = false;
    ScreenSize size_;
    std::uint8_t mode_ = 0;
    std::array<std::uint8_t, 16> palette_{};
    std::array<std::array<std::uint8_t, 3>, 256> dac_{};
    std::array<std::uint32_t, 256> shown_{}; // colour index -> 0x00RRGGBB as shown
    std::vector<std::uint8_t> memory_;       // video memory as last converted
    std::vector<std::uint32_t> rgb_;
    Pointer pointer_; // as drawn in rgb_
};

} // namespace zelvane::display
