/*
 * Prepares a private directory for a demonstration run, starts the program there and checks what
 * it drew and which sound calls it made. The usual order is to build a RunDir, optionally swap in
 * the fixtures, start the session, then read the screen and the log. Every screen check goes
 * through pixel(), which reads the machine's video memory directly, while the font checks work out
 * the expected dots from the font bytes the test hands in. The log is a single file, reached
 * through environment variables set at start.
 */
#include "lesson_run.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include "zelvane/little_endian.h"
#include "zelvane/test/processes.h"

namespace fs = std::filesystem;

namespace lesson {

namespace {

// Record number of the code AC F2: 11 * 94 + 81 = 1115, so its glyph begins at byte 35680 of the
// font.
constexpr std::size_t kExtraRecord = (0xAC - 0xA1) * 94 + (0xF2 - 0xA1);

struct Picture {
    const char* name;
    int colour;
    bool small;
};
// Most pictures share colour 3, which shows that a large picture is there but not which one.
// "8.dat" has its own colour so that it can be told apart around the small "9.dat" drawn over it.
constexpr Picture kPictures[] = {
    {"1.dat", 9, true},    {"2.dat", 3, false},   {"3.dat", 3, false},   {"5.dat", 3, false},   {"7.dat", 3, false},
    {"8.dat", 2, false},   {"9.dat", 5, true},    {"a1.dat", 6, true},   {"a2.dat", 3, false},  {"a3.dat", 3, false},
    {"a4.dat", 10, true},  {"a5.dat", 3, false},  {"a6.dat", 3, false},  {"a7.dat", 3, false},  {"a8.dat", 3, false},
    {"a9.dat", 3, false},  {"a11.dat", 3, false}, {"a12.dat", 3, false}, {"a13.dat", 3, false}, {"a14.dat", 3, false},
    {"a15.dat", 3, false}, {"a17.dat", 3, false}, {"a18.dat", 3, false}, {"a20.dat", 3, false}, {"a21.dat", 3, false},
    {"a22.dat", 3, false}, {"a23.dat", 3, false}, {"a24.dat", 3, false}, {"a25.dat", 3, false}, {"a26.dat", 3, false},
    {"a27.dat", 3, false}, {"a28.dat", 12, true},
};

} // namespace

// Call it before start(), so that the program finds the blocks and the altered font when it opens
// its files.
void use_fixtures(RunDir& run) {
    for (const Picture& p : kPictures)
        run.put(p.name, p.small ? bmp_block(100, 60, p.colour) : bmp_block(220, 190, p.colour));
    run.put("rabit.dat", pcx_block(32, 20, kDecorationColour));
    run.put("exit.tdn", bmp_block(36, 37, kIconColour));
    Bytes font = run.read("hzk16");
    // A failed ASSERT returns from this helper only: the pictures are replaced by then, the font
    // is not, and the calling test runs on.
    ASSERT_GE(font.size(), (kExtraRecord + 1) * 32);
    for (std::size_t row = 0; row < 16; ++row) {
        // Rows 0 and 15 are solid; the others set only the leftmost (0x80) and rightmost (0x01)
        // dots.
        const bool edge = row == 0 || row == 15;
        font[kExtraRecord * 32 + 2 * row] = edge ? 0xFF : 0x80;
        font[kExtraRecord * 32 + 2 * row + 1] = edge ? 0xFF : 0x01;
    }
    run.put("hzk16", font);
}

bool wait_until(const std::function<bool()>& condition, int timeout_ms) {
    return zelvane::test::wait_until(condition, std::chrono::milliseconds(timeout_ms), std::chrono::microseconds(200));
}

// The base class is built first, so path() can already be used to initialise log_.
RunDir::RunDir() : zelvane::test::RunDir("modtour-run"), log_(path() / "calls.log") {
    place_all(zelvane::test::Placed::Linked, {"s"});
    place(FAKE_S, "s", zelvane::test::Placed::Linked);
}

// Reads the file afresh at each call. A file that was never created gives an empty list, which is
// what the silent runs expect.
std::vector<std::string> RunDir::log() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::unique_ptr<zelvane::drive::Session> RunDir::start(const std::vector<std::string>& args,
                                                       zelvane::drive::Options options) {
    // the music library and the stand-in write into one file, so their order shows
    setenv("ZELVANE_MUSIC_LOG", log_.c_str(), 1);
    // The final 1 overwrites an earlier value, so a later RunDir in the same process gets its own
    // log.
    setenv("FAKE_S_LOG", log_.c_str(), 1);
    std::vector<std::string> command{"modtour"};
    command.insert(command.end(), args.begin(), args.end());
    return zelvane::test::start_session(path(), command, options);
}

int pixel(const zelvane::drive::Session& s, int x, int y) {
    return s.machine().hardware.video.memory[static_cast<std::size_t>(y * zelvane::kScreenWidth + x)];
}

bool Font::dot(unsigned char lead, unsigned char trail, int row, int col) const {
    // For AC F2, row 3, column 9: record 1115, byte 35680 + 6 + 1 = 35687, mask 0x40. A negative
    // record wraps to a huge offset, which the size check below turns into a blank dot.
    const std::size_t record = static_cast<std::size_t>((lead - 0xA1) * 94 + (trail - 0xA1));
    const std::size_t at = record * 32 + static_cast<std::size_t>(2 * row + col / 8);
    return at < bytes_.size() && (bytes_[at] & (0x80 >> (col % 8)));
}

testing::AssertionResult shows_texts(const zelvane::drive::Session& s, const Font& font, Rect area,
                                     const std::vector<Text>& texts, int ink, int paper) {
    const int w = area.mx - area.x + 1, h = area.my - area.y + 1;
    // The expected picture is built first, all paper, then compared whole, so stray ink between
    // glyphs counts as an error too.
    std::vector<int> want(static_cast<std::size_t>(w * h), paper);
    for (const Text& t : texts)
        for (std::size_t i = 0; i + 1 < t.bytes.size(); i += 2) {
            // Glyphs are 16 wide and advance by 17: a text at x = 546 has its characters at 546,
            // 563 and 580.
            const int gx = t.x + static_cast<int>(i / 2) * 17;
            for (int row = 0; row < 16; ++row)
                for (int col = 0; col < 16; ++col) {
                    const int x = gx + col - area.x, y = t.y + row - area.y;
                    // Dots outside the area are dropped, not reported.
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
            // The count rises only on a mismatch, and only the first one is described.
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

// Row by row, both corners included, so results compare meaningfully only for the same rectangle.
std::vector<std::uint8_t> region(const zelvane::drive::Session& s, Rect area) {
    std::vector<std::uint8_t> out;
    for (int y = area.y; y <= area.my; ++y)
        for (int x = area.x; x <= area.mx; ++x)
            out.push_back(static_cast<std::uint8_t>(pixel(s, x, y)));
    return out;
}

} // namespace lesson
