// Any text drawn by the toolkit's Chinese text routine from any font file: every glyph stays in
// its 16-row line and in the 17-pixel cells the text's bytes can fill, in the colour asked for.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include "fuzz_screen.h"
#include "hz.h"
#include "text_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_screen();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = fuzz::split_text_input({data, size});
    if (!input) return 0;
    // the font is the stream the routine reads; the real one is a file, so this is one too
    const std::string path = fuzz::write_input("hzk16", input->font);
    fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr) fuzz::fault("hz", "cannot reopen the font");
    fuzz::fill_screen();
    hz(input->x, input->y, input->text.data(), static_cast<char>(input->colour));
    std::fclose(fp);
    fp = nullptr;

    // no text has more cells than bytes
    const int cells = static_cast<int>(std::strlen(input->text.data()));
    const fuzz::Box line{input->x, input->y, input->x + 17 * cells - 1, input->y + 15};
    fuzz::expect_drawn_within("hz", line);
    fuzz::expect_one_colour_within("hz", line, input->colour & 15);
    return 0;
}
