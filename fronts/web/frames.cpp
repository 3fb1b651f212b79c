// The page's frames: what changed since the last one, row by row, each row cut to the span
// between its first and last changed pixel.
#include "frames.h"

#include <algorithm>

namespace zelvane::web {
namespace {

bool in_mode(const Video& video, VideoMode mode) {
    return video.mode == static_cast<std::uint8_t>(mode);
}

// Low byte first: 320 (0x0140) goes out as 40 01. Bits above the sixteenth are dropped, so values
// must stay below 65536.
void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
}

void put_colours(std::vector<std::uint8_t>& out, const std::array<Rgb, 256>& colours) {
    for (const Rgb& c : colours)
        out.insert(out.end(), c.begin(), c.end());
}

// The position may be negative when the hot spot hangs over the left or top edge. The cast keeps
// its two's complement bits, so -3 is sent as FD FF and must be read back as signed.
void put_pointer(std::vector<std::uint8_t>& out, const PointerState& p) {
    out.push_back(p.shown ? 1 : 0);
    put16(out, static_cast<std::uint16_t>(p.left));
    put16(out, static_cast<std::uint16_t>(p.top));
    for (auto w : p.screen_mask)
        put16(out, w);
    for (auto w : p.cursor_mask)
        put16(out, w);
}

} // namespace

// Fills the picture in place, so its pixel buffer is reused from call to call. In a mode other
// than the two VGA ones it becomes all index 0 and all black, with the pointer hidden.
void capture(const Machine& machine, Picture& picture) {
    const Video& video = machine.hardware.video;
    const bool vga16 = in_mode(video, VideoMode::Vga16), vga256 = in_mode(video, VideoMode::Vga256);
    picture.size = screen_size(video);
    const std::size_t pixels = static_cast<std::size_t>(picture.size.width) * picture.size.height;
    picture.indices.resize(pixels);
    if (vga16) {
        for (std::size_t p = 0; p < pixels; ++p)
            picture.indices[p] = video.memory[p] & 0x0F;
    } else if (vga256) {
        std::copy_n(video.memory.begin(), pixels, picture.indices.begin());
    } else {
        std::fill(picture.indices.begin(), picture.indices.end(), 0);
    }
    for (int i = 0; i < 256; ++i) {
        // A sixteen-colour pixel reaches the DAC through the palette register, so that step is
        // resolved here. The table repeats every 16 entries, since indices were masked to four
        // bits: entry 0x13 equals entry 3.
        if (vga16)
            picture.colours[i] = dac_colour(video, video.palette[i & 0x0F] & 0x3F);
        else if (vga256)
            picture.colours[i] = dac_colour(video, i);
        else
            picture.colours[i] = Rgb{0, 0, 0};
    }
    const MouseDriver& mouse = machine.hardware.mouse;
    PointerState& p = picture.pointer;
    p = PointerState{};
    if (mouse.present && mouse.visible >= 0 && (vga16 || vga256)) {
        p.shown = true;
        // In the 256-colour mode the mouse's x counts two steps to a pixel: x = 320 with a hot
        // spot at 4 gives left = 156. The y is not scaled.
        p.left = static_cast<std::int16_t>((vga256 ? mouse.x / 2 : mouse.x) - mouse.shape.hot_x);
        p.top = static_cast<std::int16_t>(mouse.y - mouse.shape.hot_y);
        p.screen_mask = mouse.shape.screen_mask;
        p.cursor_mask = mouse.shape.cursor_mask;
    }
}

std::vector<std::uint8_t> FrameEncoder::encode(const Machine& machine) {
    // Read before the copy, so a generation published while the picture is being captured is not
    // recorded as already seen.
    generation_ = machine.hardware.video.generation.load(std::memory_order_acquire);
    capture(machine, next_);
    return encode(next_);
}

// Returns an empty vector when nothing differs from the last message made. Each result becomes the
// base of the next comparison, so the receiver must apply them all, in order.
std::vector<std::uint8_t> FrameEncoder::encode(const Picture& picture) {
    // A change of size forces a whole picture, which also keeps the row comparison below from
    // indexing an old buffer of other dimensions.
    const bool whole = !sent_ || !(picture.size == last_.size);
    const bool colours = whole || picture.colours != last_.colours;
    const bool pointer = whole || !(picture.pointer == last_.pointer);
    const int width = picture.size.width, height = picture.size.height;

    // Spans are gathered apart because their count, known only after the last row, comes before
    // them in the message.
    std::vector<std::uint8_t> spans;
    int span_count = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = &picture.indices[static_cast<std::size_t>(y) * width];
        int first = 0, last = width - 1;
        if (!whole) {
            const std::uint8_t* old = &last_.indices[static_cast<std::size_t>(y) * width];
            while (first < width && row[first] == old[first])
                ++first;
            if (first == width) continue;
            // Needs no lower bound: row[first] is known to differ, so the scan stops there at the
            // latest. Changes at pixels 10 and 14 give first = 10, last = 14 and a length of 5.
            while (row[last] == old[last])
                --last;
        }
        put16(spans, static_cast<unsigned>(y));
        put16(spans, static_cast<unsigned>(first));
        put16(spans, static_cast<unsigned>(last - first + 1));
        spans.insert(spans.end(), row + first, row + last + 1);
        ++span_count;
    }
    if (span_count == 0 && !colours && !pointer) return {};

    std::vector<std::uint8_t> out;
    // 768 is 256 colours of three bytes; 69 is the shown flag, two 16-bit coordinates and 64 bytes
    // of masks. The fixed fields take 8 of the 16.
    out.reserve(16 + (colours ? 768 : 0) + (pointer ? 69 : 0) + spans.size());
    out.push_back(kFrameMessage);
    put16(out, static_cast<unsigned>(width));
    put16(out, static_cast<unsigned>(height));
    out.push_back(static_cast<std::uint8_t>((colours ? kFrameColours : 0) | (pointer ? kFramePointer : 0)));
    if (colours) put_colours(out, picture.colours);
    if (pointer) put_pointer(out, picture.pointer);
    put16(out, static_cast<unsigned>(span_count));
    out.insert(out.end(), spans.begin(), spans.end());
    last_.size = picture.size;
    last_.indices = picture.indices;
    last_.colours = picture.colours;
    last_.pointer = picture.pointer;
    sent_ = true;
    return out;
}

} // namespace zelvane::web
