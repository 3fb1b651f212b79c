// What the demonstration's end-to-end tests share: a run directory of its own for each test
// (the real program and data beside a stand-in "s" that logs), small pictures whose every pixel
// is known, and a check of Chinese text on the screen against the font file itself.
#pragma once
#include "zelvane/drive.h"
#include "zelvane/test/pictures.h"
#include "zelvane/test/session.h"
#include "zelvane/test/temp_dir.h"

#include <span>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace lesson {

using Bytes = std::vector<std::uint8_t>;

// One colour over the whole picture: a 4-bit BMP and a 4-plane PCX (width a multiple of 16).
using zelvane::test::bmp_block;
using zelvane::test::pcx_block;

class RunDir;

// Fixture data in place of the real pictures, for checks that must know every pixel: each
// screenshot a solid block at (304, 172), mostly large (220 x 190) in colour 3, a few small
// (100 x 60) in a colour of their own ("1.dat" 9, "8.dat" large in 2, "9.dat" 5, "a1.dat" 6,
// "a4.dat" 10, "a28.dat" 12) to show whether the window behind them was cleared; the decoration
// a 32 x 20 block, the exit icon a 36 x 37 block; and the real font with an outline square at
// the code AC F2, where GB2312 has no character and the real font nothing to see.
inline constexpr int kDecorationColour = 13, kIconColour = 12;
void use_fixtures(RunDir& run);

// Waits (polling the shared machine) until the condition holds or the time is up; the result
// is the condition's last value.
bool wait_until(const std::function<bool()>& condition, int timeout_ms = 10000);

class RunDir : public zelvane::test::RunDir {
  public:
    RunDir(); // a fresh directory holding links to the run directory's files, and the stand-in s

    void put(const std::string& name, const Bytes& bytes) { write(name, bytes); } // replaces that data file

    // The music library's calls and the stand-in's lines, in the order they happened.
    std::vector<std::string> log() const;
    // Starts "modtour ARGS" here; fails the test when it cannot start.
    std::unique_ptr<zelvane::drive::Session> start(const std::vector<std::string>& args,
                                                   zelvane::drive::Options options = {});

  private:
    std::filesystem::path log_;
};

// Steps that must hold; a failed one stops the test with what the driver saw.
#define HOLD(session, step) ASSERT_STEP(session, step)

int pixel(const zelvane::drive::Session& s, int x, int y);

struct Rect {
    int x, y, mx, my; // both corners inclusive
};

struct Text {
    int x, y;
    std::string bytes; // GB2312
};

// The 16x16 font file, read as the programs read it: 32 bytes a code, rows of two bytes.
class Font {
  public:
    explicit Font(Bytes bytes) : bytes_(std::move(bytes)) {}
    bool dot(unsigned char lead, unsigned char trail, int row, int col) const;

  private:
    Bytes bytes_;
};

// Whether the rectangle shows exactly the texts in `ink` on `paper`: every glyph dot in ink and
// every other pixel paper.  Names the first pixel that differs and how many do.
testing::AssertionResult shows_texts(const zelvane::drive::Session& s, const Font& font, Rect area,
                                     const std::vector<Text>& texts, int ink, int paper);

struct Dot {
    int x, y, colour;
};
// Whether each pixel has its colour; names every one that has not.
testing::AssertionResult shows_dots(const zelvane::drive::Session& s, std::span<const Dot> dots);
inline testing::AssertionResult shows_dots(const zelvane::drive::Session& s, std::initializer_list<Dot> dots) {
    return shows_dots(s, std::span<const Dot>(dots.begin(), dots.size()));
}

// The pixels of a rectangle, to compare one moment of the screen with another.
std::vector<std::uint8_t> region(const zelvane::drive::Session& s, Rect area);

} // namespace lesson
