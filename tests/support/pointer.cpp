#include "zelvane/test/pointer.h"

#include "zelvane/screen.h"

#include <memory>
#include <sstream>

namespace zelvane::test {

namespace {

constexpr int kLeft = 100, kTop = 100; // where the square is drawn, well inside the screen

} // namespace

TextPicture pointer_picture(const MouseShape& shape, int background) {
    // mode 12h with each colour index its own grey, so that the colour shown names the index
    auto video = std::make_unique<Video>();
    video->mode = 0x12;
    for (std::uint8_t i = 0; i < 16; ++i) {
        video->palette[i] = i;
        video->dac[i] = {static_cast<std::uint8_t>(4 * i), static_cast<std::uint8_t>(4 * i),
                         static_cast<std::uint8_t>(4 * i)};
    }
    video->memory.fill(static_cast<std::uint8_t>(background));
    auto mouse = std::make_unique<MouseDriver>();
    mouse->present = 1;
    mouse->visible = 0;
    mouse->shape = shape;
    mouse->min_x = mouse->min_y = 0;
    mouse->max_x = 639;
    mouse->max_y = 479;
    mouse->x = static_cast<std::int16_t>(kLeft + shape.hot_x);
    mouse->y = static_cast<std::int16_t>(kTop + shape.hot_y);
    const std::vector<std::uint8_t> rgb = render_screen(*video, mouse.get());

    TextPicture picture;
    for (int y = kTop; y < kTop + 16; ++y) {
        std::string row;
        for (int x = kLeft; x < kLeft + 16; ++x) {
            const int level = rgb[(static_cast<std::size_t>(y) * 640 + x) * 3];
            const int index = (level * 63 + 127) / 255 / 4;
            row += index == background ? '.' : index == 0 ? '#' : index == 15 ? 'O' : "0123456789ABCDEF"[index];
        }
        picture.push_back(row);
    }
    return picture;
}

::testing::AssertionResult same_picture(const TextPicture& seen, const TextPicture& expected) {
    std::ostringstream rows;
    bool differs = seen.size() != expected.size();
    for (std::size_t i = 0; i < std::max(seen.size(), expected.size()); ++i) {
        const std::string s = i < seen.size() ? seen[i] : "", e = i < expected.size() ? expected[i] : "";
        differs |= s != e;
        rows << "\n  " << (s == e ? "  " : "! ") << s << "   " << e;
    }
    if (!differs) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the picture (left) is not the one expected (right):" << rows.str();
}

} // namespace zelvane::test
