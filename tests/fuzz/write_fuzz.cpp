// Any text drawn by the player's two text writers (flags bit 0: the one that writes display
// memory through the VGA's write mode 2) from any font, then measured: the pixels stay in the
// text's 16-row line between where it starts and where the writer says it ended, and the
// writer that changes the graphics controller puts it back as the graphics library expects.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app.h"
#include "fuzz_screen.h"
#include "mapp.h"
#include "text_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_screen();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = fuzz::split_text_input({data, size});
    if (!input) return 0;
    const std::string path = fuzz::write_input("hzk16", input->font);
    MApp::HZ.close();
    MApp::HZ.clear();
    MApp::HZ.open(path, std::ios::binary);
    fuzz::fill_screen();
    const bool through_latches = input->flags & 1;
    const char* text = input->text.data();
    const int end = through_latches
                        ? Write(reinterpret_cast<const unsigned char*>(text), input->x, input->y, input->colour)
                        : Write(text, input->x, input->y, input->colour);
    if (end < input->x) fuzz::fault("Write", "ended at %d, left of its start %d", end, input->x);
    // a glyph written through the latches lands on the 8-pixel column that holds its x
    const int left = through_latches ? input->x - 7 : input->x;
    fuzz::expect_drawn_within("Write", {left, input->y, end - 1, input->y + 15});

    const zelvane::Video& video = fuzz::screen().hardware.video;
    if ((video.gc_mode & 3) != 0 || video.gc_bitmask != 0xFF)
        fuzz::fault("Write", "graphics controller left in write mode %d with bit mask %02X", video.gc_mode & 3,
                    video.gc_bitmask);

    // a text of single bytes is as wide as the two agree it is
    bool single_bytes = true;
    for (const char* p = text; *p; ++p)
        single_bytes = single_bytes && static_cast<unsigned char>(*p) < 0x80;
    const int width = Length(text);
    if (single_bytes && end - input->x != width)
        fuzz::fault("Write", "a text of single bytes ended %d pixels on, Length says %d", end - input->x, width);
    return 0;
}
