// The headless machine, temporary directories, the fixture font and the PPM helpers shared by
// the toolkit tests.
#include "screen_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "graphics.h"
#include "hz.h"
#include "zelvane/machine.h"

namespace fixture {

namespace {

// The first call builds the machine through the lambda that initialises the static, and later
// calls return that same object. It lives until the process ends, so tests run in one process
// share its video memory and registers, and what one test leaves there stays until something
// overwrites it.
zelvane::Machine& test_machine() {
    static std::unique_ptr<zelvane::MachineMapping> mapping = [] {
        zelvane::MachineOptions options;
        options.time_scale = 0;
        options.start_display = false;
        std::string error;
        auto created = zelvane::create_machine(options, &error);
        if (!created) {
            // Callers receive a reference, so there is no empty result to hand back. A machine
            // that cannot be created ends the whole test program here, with the reason on stderr.
            fprintf(stderr, "no machine: %s\n", error.c_str());
            std::abort();
        }
        // The mapping moves to the heap before its pointer goes to use_machine, and the static
        // then owns that same object. The registered pointer therefore never refers to the local
        // result of create_machine.
        auto owned = std::make_unique<zelvane::MachineMapping>(std::move(*created));
        zelvane::use_machine(owned->get());
        return owned;
    }();
    return *mapping->get();
}

} // namespace

std::uint8_t pixel(int x, int y) {
    // Video memory is read as one byte per pixel, row after row. With a width of 640, the point
    // (1, 2) is byte 1281. Nothing checks the range, so callers must keep x and y on the screen.
    return test_machine().hardware.video.memory[static_cast<std::size_t>(y) * zelvane::kScreenWidth + x];
}

int palette_register(int i) {
    return test_machine().hardware.video.palette[static_cast<std::size_t>(i)];
}

std::array<int, 3> dac_register(int i) {
    const auto& dac = test_machine().hardware.video.dac[static_cast<std::size_t>(i)];
    // The three components are copied out, so a result kept by a test does not change when the
    // register is written later.
    return {dac[0], dac[1], dac[2]};
}

std::optional<Box> bounds_of(int color) {
    std::optional<Box> box;
    for (int y = 0; y < zelvane::kScreenHeight; y++)
        for (int x = 0; x < zelvane::kScreenWidth; x++) {
            if (pixel(x, y) != color) continue;
            // The first match starts the box as a single pixel, so no out-of-range starting values
            // are needed. Rows are scanned downwards, so top is already final here, while left,
            // right and bottom can still grow.
            if (!box) box = Box{x, y, x, y};
            box->left = std::min(box->left, x);
            box->right = std::max(box->right, x);
            box->top = std::min(box->top, y);
            box->bottom = std::max(box->bottom, y);
        }
    return box;
}

// Both corners are inclusive, and the scan stops at the first pixel that differs. A rectangle with
// right < left or bottom < top holds no pixels and gives true.
bool all_pixels(int left, int top, int right, int bottom, int color) {
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++)
            if (pixel(x, y) != color) return false;
    return true;
}

// The set holds absolute screen positions, not offsets within the rectangle, so sets taken from
// different rectangles can be compared directly.
PixelSet pixels_of(int color, int left, int top, int right, int bottom) {
    PixelSet set;
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++)
            if (pixel(x, y) == color) set.insert({x, y});
    return set;
}

// Both coordinates move by the same amount, and nothing is clipped: a pixel at (639, 479) moved by
// 1 becomes (640, 480), which is off the screen and must not be passed to pixel().
PixelSet shifted(const PixelSet& set, int by) {
    PixelSet moved;
    for (auto [x, y] : set)
        moved.insert({x + by, y + by});
    return moved;
}

void write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // Binary mode keeps a byte such as 0x0A from being translated on platforms that do so, and
    // trunc drops the contents of an older file of the same name.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, the same result as an empty file.
std::vector<std::uint8_t> read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

// Both write_font and glyph_at take the glyph's shape from here, so the file and the check cannot
// drift apart. Row 2 is 0x8000 >> 2 = 0x2000, the third pixel from the left. The record number
// must fit in 16 bits, which the full font's 8836 records do.
std::uint16_t glyph_row(int record, int row) {
    if (row == 0 || row == 15) return 0xFFFF;
    if (row == 1) return static_cast<std::uint16_t>(record);
    return static_cast<std::uint16_t>(0x8000 >> row);
}

} // namespace

void write_font(const std::string& name, int records) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(records) * 32);
    for (int record = 0; record < records; record++)
        for (int row = 0; row < 16; row++) {
            std::uint16_t bits = glyph_row(record, row);
            // The high byte goes first, so the leftmost eight pixels of a row precede the rest.
            // Record 258 (0x0102) has the bytes 01 02 in row 1.
            bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
            bytes.push_back(static_cast<std::uint8_t>(bits));
        }
    write_file(name, bytes);
}

// Works in two passes: row 1 is read as the record number, then every other row must match what
// glyph_row gives. A pixel of another colour, such as a shadow, counts as background.
std::optional<int> glyph_at(int x, int y, int color) {
    // The whole 16 by 16 cell has to lie on the screen, because pixel() does not check its
    // arguments.
    if (x < 0 || y < 0 || x + 15 >= zelvane::kScreenWidth || y + 15 >= zelvane::kScreenHeight) return std::nullopt;
    int record = 0;
    for (int col = 0; col < 16; col++)
        if (pixel(x + col, y + 1) == color) record |= 0x8000 >> col;
    for (int row = 0; row < 16; row++) {
        // Row 1 supplied the number, so comparing it with itself would prove nothing.
        if (row == 1) continue;
        std::uint16_t expected = glyph_row(record, row);
        for (int col = 0; col < 16; col++) {
            bool ink = (expected & (0x8000 >> col)) != 0;
            // A stray pixel fails the match just as a missing one does.
            if ((pixel(x + col, y + row) == color) != ink) return std::nullopt;
        }
    }
    return record;
}

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

void write_ppm(const std::string& name, const Ppm& image) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    // One newline after 255 ends the header, and the samples start at the very next byte.
    out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
    for (const Rgb& p : image.pixels)
        out.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
}

std::optional<Ppm> read_ppm(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::string magic;
    Ppm image;
    int maxval = 0;
    in >> magic >> image.width >> image.height >> maxval;
    // A '#' comment in the header makes the number extraction fail, so such a file is refused as
    // well.
    if (!in || magic != "P6" || maxval != 255) return std::nullopt;
    // Takes exactly the one separator byte. Skipping whitespace in general would also swallow a
    // first sample of, say, 10 or 32.
    in.get();
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (Rgb& p : image.pixels) {
        char rgb[3];
        // A file with too few samples is refused, while bytes after the last pixel are ignored.
        if (!in.read(rgb, 3)) return std::nullopt;
        // Where char is signed, a sample of 170 arrives as -86, and the cast turns it back into
        // 170.
        p = {static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]), static_cast<std::uint8_t>(rgb[2])};
    }
    return image;
}

// The picture depends only on its size, so two calls with the same arguments agree. In the upper
// half the colour holds for 24 columns: at y = 0, columns 0-23 have index 0 and columns 24-47
// index 1.
Ppm sixteen_colour_picture(int width, int height) {
    static constexpr Rgb colours[16] = {
        {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
        {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
        {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
    };
    Ppm image{width, height, {}};
    image.pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // long runs in the upper half (run-length coded), speckle in the lower half
            int index = y < height / 2 ? (x / 24 + y / 7) % 16 : (x * 7 + y * 13 + (x * y) % 5) % 16;
            image.pixels.push_back(colours[index]);
        }
    return image;
}

} // namespace fixture

void ScreenTest::SetUp() {
    fixture::pixel(0, 0); // the machine exists before the graphics start
    registerbgidriver(EGAVGA_driver);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    // Remembered before the change of directory, since TearDown has to return there.
    previous_dir_ = std::filesystem::current_path();
    temp_ = std::make_unique<zelvane::test::TempDir>("toolkit");
    dir_ = temp_->path();
    std::filesystem::current_path(dir_);
}

void ScreenTest::TearDown() {
    // The process leaves the directory before the TempDir object is destroyed, so it is not
    // standing in it at that moment.
    std::filesystem::current_path(previous_dir_);
    temp_.reset();
}

void TextScreenTest::SetUp() {
    // The base comes first: it makes the temporary directory current, and the bare name "hzk16"
    // then lands there. Openlib follows once the font file exists.
    ScreenTest::SetUp();
    fixture::write_font("hzk16", fixture::full_font_records);
    ASSERT_EQ(Openlib(), 1);
}

void TextScreenTest::TearDown() {
    // The font file is closed before the base tears down the directory holding it. fp can be null
    // when setup stopped early, and fclose must not be given null. Clearing it afterwards keeps a
    // closed handle from reaching the next test.
    if (fp != nullptr) fclose(fp);
    fp = nullptr;
    ScreenTest::TearDown();
}
