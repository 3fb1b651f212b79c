// The window's picture, kept up to date row by row: a still screen costs one comparison of video
// memory with the copy of it, a moving pointer the rows it covers, a new palette the whole picture.
#include "frame.h"

#include <algorithm>
#include <cstring>

namespace zelvane::display {
namespace {

bool in_mode(std::uint8_t mode, VideoMode m) {
    return mode == static_cast<std::uint8_t>(m);
}
bool graphic(std::uint8_t mode) {
    return in_mode(mode, VideoMode::Vga16) || in_mode(mode, VideoMode::Vga256);
}

// Clips to the picture: first -3 with count 16 marks rows 0 to 12, so a pointer partly off the
// screen needs no check by the caller.
void mark(RowSet& rows, int first, int count, int height) {
    for (int y = std::max(first, 0); y < std::min(first + count, height); ++y)
        rows.set(static_cast<std::size_t>(y));
}

} // namespace

// Joins neighbouring set rows: rows 3, 4, 5 and 9 become {3, 3} and {9, 1}. Bands come out in
// ascending order and never touch; no set row leaves the vector empty.
void row_bands(const RowSet& rows, int height, std::vector<RowBand>& bands) {
    bands.clear();
    for (int y = 0; y < height; ++y) {
        if (!rows.test(static_cast<std::size_t>(y))) continue;
        if (!bands.empty() && bands.back().first + bands.back().count == y)
            ++bands.back().count;
        else
            bands.push_back({y, 1});
    }
}

// Two hidden pointers are equal wherever they stand, so moving a hidden mouse redraws nothing. The
// hot spot needs no comparison: left and top already include it.
bool Frame::Pointer::operator==(const Pointer& other) const {
    if (shown != other.shown) return false;
    if (!shown) return true;
    return left == other.left && top == other.top && shape.screen_mask == other.shape.screen_mask &&
           shape.cursor_mask == other.shape.cursor_mask;
}

Frame::Frame() : memory_(kVideoBytes), rgb_(kVideoBytes) {}

Frame::Pointer Frame::pointer_of(const Video& video, const MouseDriver& mouse) const {
    Pointer p;
    p.shown = mouse.present && mouse.visible >= 0 && graphic(video.mode);
    if (!p.shown) return p;
    const bool wide = in_mode(video.mode, VideoMode::Vga256); // the driver's x runs 0-639 there too
    // Mouse x 639 becomes column 319. Left and top may go negative near the edges, which
    // lay_pointer and mark clip.
    p.left = (wide ? mouse.x / 2 : mouse.x) - mouse.shape.hot_x;
    p.top = mouse.y - mouse.shape.hot_y;
    p.shape = mouse.shape;
    return p;
}

bool Frame::colours_changed(const Video& video) const {
    return video.mode != mode_ || video.palette != palette_ || video.dac != dac_;
}

void Frame::take_colours(const Video& video) {
    mode_ = video.mode;
    palette_ = video.palette;
    dac_ = video.dac;
    size_ = screen_size(video);
    const bool sixteen = in_mode(mode_, VideoMode::Vga16);
    // In 16 colours the entries repeat every sixteen, so byte 0x13 looks up the same colour as
    // 0x03 and convert_row needs no mask.
    for (int i = 0; i < 256; ++i) {
        const Rgb c = dac_colour(video, sixteen ? palette_[static_cast<std::size_t>(i & 0x0F)] & 0x3F : i);
        shown_[static_cast<std::size_t>(i)] = std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2];
    }
}

// Works from memory_, which holds no pointer, so converting a row also wipes any pointer drawn
// there.
void Frame::convert_row(int y) {
    const std::size_t start = static_cast<std::size_t>(y) * size_.width;
    std::uint32_t* out = rgb_.data() + start;
    if (!graphic(mode_)) { // text mode keeps no text: a black screen
        std::fill(out, out + size_.width, 0u);
        return;
    }
    const std::uint8_t* in = memory_.data() + start;
    for (int x = 0; x < size_.width; ++x)
        out[x] = shown_[in[x]];
}

// As the driver draws it: the screen mask ANDed with the colour index, the cursor mask XORed onto it.
void Frame::lay_pointer(const Pointer& p) {
    if (!p.shown) return;
    const unsigned all_bits = in_mode(mode_, VideoMode::Vga256) ? 0xFF : 0x0F;
    for (int row = 0; row < 16; ++row) {
        const int y = p.top + row;
        if (y < 0 || y >= size_.height) continue;
        for (int col = 0; col < 16; ++col) {
            const int x = p.left + col;
            if (x < 0 || x >= size_.width) continue;
            const unsigned bit = 0x8000u >> col;
            const std::size_t at = static_cast<std::size_t>(y) * size_.width + x;
            // Starts from the colour index, not from rgb_, so laying the pointer twice does not
            // undo the XOR. With index 5 in 16 colours, both mask bits set give 0x0A, and a clear
            // screen bit with a set cursor bit gives 0x0F.
            unsigned shown = memory_[at] & all_bits;
            if (!(p.shape.screen_mask[static_cast<std::size_t>(row)] & bit)) shown = 0;
            if (p.shape.cursor_mask[static_cast<std::size_t>(row)] & bit) shown ^= all_bits;
            rgb_[at] = shown_[shown];
        }
    }
}

// Returns the rows whose pixels were rewritten. Copying, converting and laying the pointer must
// stay in this order, each step reading what the one before left.
RowSet Frame::update(const Video& video, const MouseDriver& mouse) {
    RowSet rows;
    const bool everything = !valid_ || colours_changed(video);
    if (everything) take_colours(video);
    const int width = size_.width, height = size_.height;
    const std::uint8_t* memory = video.memory.data();
    for (int y = 0; y < height; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * width;
        // Text rows are black whatever the memory holds, so they are converted only when
        // everything is.
        if (!everything && (!graphic(mode_) || std::memcmp(memory_.data() + start, memory + start, width) == 0))
            continue;
        // convert from the copy: a program drawing meanwhile is seen by the next update
        std::memcpy(memory_.data() + start, memory + start, static_cast<std::size_t>(width));
        rows.set(static_cast<std::size_t>(y));
    }
    const Pointer now = pointer_of(video, mouse);
    const bool moved = !(now == pointer_);
    // Must come before the conversion below, which is what removes the old pointer.
    if (moved && pointer_.shown && !everything) mark(rows, pointer_.top, 16, height); // uncover where it was
    for (int y = 0; y < height; ++y)
        if (rows.test(static_cast<std::size_t>(y))) convert_row(y);
    if (now.shown) {
        // A pointer that stayed put is laid again only if a row beneath it was converted, since
        // that erased part of it. All its rows are then reported, even those that kept their
        // pixels.
        bool covered = moved || everything;
        for (int y = std::max(now.top, 0); !covered && y < std::min(now.top + 16, height); ++y)
            covered = rows.test(static_cast<std::size_t>(y));
        if (covered) {
            lay_pointer(now);
            mark(rows, now.top, 16, height);
        }
    }
    pointer_ = now;
    valid_ = true;
    return rows;
}

} // namespace zelvane::display
