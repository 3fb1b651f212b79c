/*
 * Gives a test a private run directory, starts a session in it and compares the session's video
 * memory with what should be on screen. RunDir links the real run files into a temporary
 * directory, and use_fixtures can replace the pictures and the font there with plain generated
 * ones. start points the sound logs and the session at that directory, and log reads back what was
 * written. The checks all read the screen through pixel; shows_texts also draws its expectation
 * from the font's own dots, so the Font should be built from the hzk16 that the session uses.
 */
#include "lesson_run.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace lesson {

namespace {

void put16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Least significant byte first, the order BMP headers use on any host.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

// Builds a 4-bit BMP of one colour, which must be 0 to 15 to fit a nibble. The 64 palette bytes
// stay zero, so only the colour index carries meaning.
Bytes bmp_block(int width, int height, int colour) {
    // Two pixels share a byte and BMP rows are padded to four bytes: width 100 needs 50 bytes and
    // takes 52.
    const int row_bytes = ((width + 1) / 2 + 3) / 4 * 4;
    Bytes b(118, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(118 + row_bytes * height));
    // The pixels start after the 14-byte file header, the 40-byte info header and 16 palette
    // entries of 4 bytes.
    put32(b, 10, 118);
    put32(b, 14, 40);
    put32(b, 18, static_cast<std::uint32_t>(width));
    put32(b, 22, static_cast<std::uint32_t>(height));
    b[26] = 1;
    b[28] = 4;
    put32(b, 46, 16);
    const auto both = static_cast<std::uint8_t>(colour << 4 | colour);
    for (int row = 0; row < height; ++row)
        for (int i = 0; i < row_bytes; ++i) b.push_back(i < (width + 1) / 2 ? both : 0);
    return b;
}

// Builds a four-plane, run-length coded PCX of one colour. The width must be a multiple of 8, or
// its last pixels would be missing from row_bytes.
Bytes pcx_block(int width, int height, int colour) {
    const int row_bytes = width / 8;
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 1;
    put16(b, 8, static_cast<unsigned>(width - 1));
    put16(b, 10, static_cast<unsigned>(height - 1));
    b[65] = 4;
    put16(b, 66, static_cast<unsigned>(row_bytes));
    put16(b, 68, 1);
    for (int row = 0; row < height; ++row)
        for (int plane = 0; plane < 4; ++plane) { // plane 0 first, one run for the whole row
            // The top two bits mark a run and the low six hold its length, so a row may have at
            // most 63 bytes per plane. Width 32 gives 4 bytes and the marker 0xC4.
            b.push_back(static_cast<std::uint8_t>(0xC0 | row_bytes));
            // Each plane holds one bit of the colour: 5 fills planes 0 and 2 with ones and leaves
            // 1 and 3 at zero.
            b.push_back(colour >> plane & 1 ? 0xFF : 0x00);
        }
    return b;
}

namespace {

// The glyph index of the byte pair AC F2, by the same formula as Font::dot: 11 * 94 + 81 = 1115.
constexpr std::size_t kExtraRecord = (0xAC - 0xA1) * 94 + (0xF2 - 0xA1);

struct Picture {
    const char* name;
    int colour;
    bool small;
};
constexpr Picture kPictures[] = {
    {"1.dat", 9, true},    {"2.dat", 3, false},   {"3.dat", 3, false},   {"5.dat", 3, false},
    {"7.dat", 3, false},   {"8.dat", 2, false},   {"9.dat", 5, true},    {"a1.dat", 6, true},
    {"a2.dat", 3, false},  {"a3.dat", 3, false},  {"a4.dat", 10, true},  {"a5.dat", 3, false},
    {"a6.dat", 3, false},  {"a7.dat", 3, false},  {"a8.dat", 3, false},  {"a9.dat", 3, false},
    {"a11.dat", 3, false}, {"a12.dat", 3, false}, {"a13.dat", 3, false}, {"a14.dat", 3, false},
    {"a15.dat", 3, false}, {"a17.dat", 3, false}, {"a18.dat", 3, false}, {"a20.dat", 3, false},
    {"a21.dat", 3, false}, {"a22.dat", 3, false}, {"a23.dat", 3, false}, {"a24.dat", 3, false},
    {"a25.dat", 3, false}, {"a26.dat", 3, false}, {"a27.dat", 3, false}, {"a28.dat", 12, true},
};

} // namespace

void use_fixtures(RunDir& run) {
    for (const Picture& p : kPictures)
        run.put(p.name, p.small ? bmp_block(100, 60, p.colour) : bmp_block(220, 190, p.colour));
    run.put("rabit.dat", pcx_block(32, 20, kDecorationColour));
    run.put("exit.tdn", bmp_block(36, 37, kIconColour));
    Bytes font = run.read("hzk16");
    // A font too short for the record ends the function here, with the pictures already replaced
    // but hzk16 untouched.
    ASSERT_GE(font.size(), (kExtraRecord + 1) * 32);
    for (std::size_t row = 0; row < 16; ++row) {
        const bool edge = row == 0 || row == 15;
        // Draws a hollow box: full top and bottom rows, and between them only column 0 (0x80 in
        // the first byte) and column 15 (0x01 in the second).
        font[kExtraRecord * 32 + 2 * row] = edge ? 0xFF : 0x80;
        font[kExtraRecord * 32 + 2 * row + 1] = edge ? 0xFF : 0x01;
    }
    run.put("hzk16", font);
}

bool wait_until(const std::function<bool()>& condition, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition()) {
        // One last look after the deadline, so a condition that came true during the final sleep
        // still counts.
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

RunDir::RunDir() {
    // mkdtemp writes the unique name over the X's, so it needs a modifiable buffer.
    std::string pattern = (fs::temp_directory_path() / "modtour-run-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    dir_ = pattern;
    log_ = dir_ / "calls.log";
    for (const fs::directory_entry& e : fs::directory_iterator(ZELVANE_RUN_DIR)) {
        // The real "s" is skipped because its name is taken by the link to FAKE_S below.
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name != "s") fs::create_symlink(e.path(), dir_ / name);
    }
    fs::create_symlink(FAKE_S, dir_ / "s");
}

RunDir::~RunDir() {
    // With an error code remove_all does not throw for file system errors, which would end the
    // program from a destructor. It deletes the links, not the files they lead to.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void RunDir::put(const std::string& name, const Bytes& bytes) {
    // The entry is usually a link into the shared run directory. Opening it for writing would
    // follow the link and overwrite the real file, so the link goes first.
    fs::remove(dir_ / name);
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void RunDir::remove(const std::string& name) { fs::remove(dir_ / name); }

Bytes RunDir::read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A log that was never created reads as no lines, which is how tests see that a silent run played
// nothing.
std::vector<std::string> RunDir::log() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::unique_ptr<zelvane::drive::Session> RunDir::start(const std::vector<std::string>& args,
                                                       zelvane::drive::Options options) {
    // the music library and the stand-in write into one file, so their order shows
    setenv("ZELVANE_MUSIC_LOG", log_.c_str(), 1);
    setenv("FAKE_S_LOG", log_.c_str(), 1);
    // The directory and output forwarding are set here whatever the caller passed; its other
    // options, such as time_scale, are kept.
    options.dir = dir_.string();
    options.forward_output = false;
    std::vector<std::string> command{"modtour"};
    command.insert(command.end(), args.begin(), args.end());
    std::string error;
    auto session = zelvane::drive::Session::start(options, command, &error);
    // A failed start is recorded but still returns null, so callers must check the session before
    // using it.
    EXPECT_TRUE(session) << error;
    return session;
}

// The memory holds one byte per pixel, row after row. Nothing is range checked: an x past the
// right edge would read from the next row.
int pixel(const zelvane::drive::Session& s, int x, int y) {
    return s.machine().hardware.video.memory[static_cast<std::size_t>(y * zelvane::kScreenWidth + x)];
}

// A glyph is 32 bytes, two per row, with the leftmost dot in the high bit. B4 F0 is record 19 * 94
// + 79 = 1865, at byte 59680. A place past the end of the font counts as blank.
bool Font::dot(unsigned char lead, unsigned char trail, int row, int col) const {
    const std::size_t record = static_cast<std::size_t>((lead - 0xA1) * 94 + (trail - 0xA1));
    const std::size_t at = record * 32 + static_cast<std::size_t>(2 * row + col / 8);
    return at < bytes_.size() && (bytes_[at] & (0x80 >> (col % 8)));
}

// Builds the whole area in memory, paper first and then the glyphs in ink, and compares every
// pixel. Stray ink therefore fails too, and an empty list of texts demands a blank area.
testing::AssertionResult shows_texts(const zelvane::drive::Session& s, const Font& font, Rect area,
                                     const std::vector<Text>& texts, int ink, int paper) {
    const int w = area.mx - area.x + 1, h = area.my - area.y + 1;
    std::vector<int> want(static_cast<std::size_t>(w * h), paper);
    for (const Text& t : texts)
        for (std::size_t i = 0; i + 1 < t.bytes.size(); i += 2) {
            // Two bytes make one character, and characters stand 17 pixels apart: 16 of glyph and
            // one of gap.
            const int gx = t.x + static_cast<int>(i / 2) * 17;
            for (int row = 0; row < 16; ++row)
                for (int col = 0; col < 16; ++col) {
                    const int x = gx + col - area.x, y = t.y + row - area.y;
                    // Dots outside the area are dropped, so a text may reach past it without
                    // writing outside want.
                    if (x >= 0 && x < w && y >= 0 && y < h &&
                        font.dot(static_cast<unsigned char>(t.bytes[i]), static_cast<unsigned char>(t.bytes[i + 1]),
                                 row, col))
                        want[static_cast<std::size_t>(y * w + x)] = ink;
                }
        }
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int seen = pixel(s, area.x + x, area.y + y), expected = want[static_cast<std::size_t>(y * w + x)];
            // The count rises only on a mismatch, and only the first one is described, which keeps
            // the message short.
            if (seen != expected && wrong++ == 0)
                first << "(" << area.x + x << ", " << area.y + y << ") is " << seen << ", not " << expected;
        }
    if (wrong == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong << " pixels differ; the first: " << first.str();
}

testing::AssertionResult shows_dots(const zelvane::drive::Session& s, std::span<const Dot> dots) {
    std::ostringstream wrong;
    for (const Dot& d : dots)
        if (const int seen = pixel(s, d.x, d.y); seen != d.colour)
            wrong << " (" << d.x << ", " << d.y << ") is " << seen << ", not " << d.colour << ";";
    if (wrong.str().empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixels:" << wrong.str();
}

// Copies the area row by row with both edges included, so two copies of the same area can be
// compared directly.
std::vector<std::uint8_t> region(const zelvane::drive::Session& s, Rect area) {
    std::vector<std::uint8_t> out;
    for (int y = area.y; y <= area.my; ++y)
        for (int x = area.x; x <= area.mx; ++x) out.push_back(static_cast<std::uint8_t>(pixel(s, x, y)));
    return out;
}

} // namespace lesson
