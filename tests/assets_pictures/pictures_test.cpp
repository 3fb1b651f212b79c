// Every generated picture: present with its size, read by netpbm and ImageMagick to exactly the
// pixels the generator meant, placed where the programs show it, and the colour choices the
// programs rely on.
#include "netpbm.h"
#include "pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include "zelvane/little_endian.h"

namespace {

using namespace zelvane::pictures;
using zelvane::testing::indices_of;
using zelvane::testing::netpbm_decode;
using zelvane::testing::run_output;
using zelvane::testing::to_indices;

const std::map<std::string, Picture>& intended() {
    static const auto pictures = [] {
        std::map<std::string, Picture> out;
        std::string error;
        auto kit = Kit::load(ZELVANE_RUN_DIR "/hzk16", ZELVANE_LABEL_FONT, error);
        if (!kit) {
            ADD_FAILURE() << error;
            return out;
        }
        for (Picture& p : make_pictures(*kit))
            out.emplace(p.file, std::move(p));
        return out;
    }();
    return pictures;
}

std::vector<unsigned char> file_bytes(const std::string& name) {
    std::ifstream in(std::string(ZELVANE_RUN_DIR "/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where each program shows the picture and the screen area it must stay inside (both corners
// inclusive). A BMP is drawn one row lower than its position: its rows land on y+1 .. y+height.
struct Placement {
    const char* file;
    Format format;
    int width, height;
    int x, y;
    Rect keep_inside;
};
void PrintTo(const Placement& p, std::ostream* os) {
    *os << p.file;
}

constexpr Rect picture_window_client{304, 172, 252, 219}; // inside the frame of (300,150)-(559,392)

std::vector<Placement> placements() {
    std::vector<Placement> all{
        {"cover.dat", Format::bmp, 640, 480, 0, 0, {0, 0, 640, 481}},
        {"exit.tdn", Format::bmp, 36, 37, 553, 386, {541, 381, 59, 46}},    // on the exit button's face
        {"rabit.dat", Format::pcx, 288, 240, 10, 230, {3, 222, 297, 255}},  // left of the picture window
        {"top.dat", Format::pcx, 256, 220, 30, 200, {30, 200, 261, 221}},   // the drawing area
        {"tu2.dat", Format::pcx, 128, 230, 400, 140, {400, 131, 140, 249}}, // below the hint window, left of
                                                                            // exit
        {"33dd.dat", Format::pcx, 256, 220, 68, 238, {68, 218, 265, 245}},  // the result window
        {"play.dat", Format::bmp, 640, 480, 0, 0, {0, 0, 640, 481}},        // the opening, where the cover goes
    };
    for (const char* slide :
         {"1.dat",   "2.dat",   "3.dat",   "5.dat",   "7.dat",   "8.dat",   "9.dat",   "a1.dat",  "a2.dat",
          "a3.dat",  "a4.dat",  "a5.dat",  "a6.dat",  "a7.dat",  "a8.dat",  "a9.dat",  "a11.dat", "a12.dat",
          "a13.dat", "a14.dat", "a15.dat", "a17.dat", "a18.dat", "a20.dat", "a21.dat", "a22.dat", "a23.dat",
          "a24.dat", "a25.dat", "a26.dat", "a27.dat", "a28.dat", "o1.dat",  "o2.dat",  "o3.dat",  "o4.dat",
          "o5.dat",  "o6.dat",  "o7.dat",  "o8.dat",  "o9.dat"})
        all.push_back({slide, Format::bmp, 252, 218, 304, 172, picture_window_client});
    return all;
}

class Pictures : public ::testing::TestWithParam<Placement> {};

TEST_P(Pictures, FileHasItsSizeAndFitsWhereItIsShown) {
    const auto& p = GetParam();
    auto bytes = file_bytes(p.file);
    ASSERT_GE(bytes.size(), 128u) << p.file << " is missing or short";
    int first_row = p.y;
    if (p.format == Format::bmp) {
        const unsigned row_bytes = 4 * ((p.width + 7) / 8);
        EXPECT_EQ(bytes.size(), 118u + row_bytes * p.height);
        EXPECT_EQ(zelvane::le16(bytes, 18), static_cast<unsigned>(p.width));
        EXPECT_EQ(zelvane::le16(bytes, 22), static_cast<unsigned>(p.height));
        EXPECT_EQ(zelvane::le16(bytes, 28), 4u);
        first_row = p.y + 1;
    } else {
        // widths a multiple of 16 and heights of 10, so every band of ten rows is drawn
        EXPECT_EQ(p.width % 16, 0);
        EXPECT_EQ(p.height % 10, 0);
        EXPECT_EQ(bytes[0], 10);
        EXPECT_EQ(bytes[1], 5);
        EXPECT_EQ(zelvane::le16(bytes, 8) - zelvane::le16(bytes, 4) + 1, static_cast<unsigned>(p.width));
        EXPECT_EQ(zelvane::le16(bytes, 10) - zelvane::le16(bytes, 6) + 1, static_cast<unsigned>(p.height));
        EXPECT_EQ(bytes[65], 4);
        EXPECT_EQ(zelvane::le16(bytes, 66), static_cast<unsigned>(p.width / 8));
    }
    const Rect& k = p.keep_inside;
    EXPECT_GE(p.x, k.x);
    EXPECT_GE(first_row, k.y);
    EXPECT_LE(p.x + p.width - 1, k.right());
    EXPECT_LE(first_row + p.height - 1, k.bottom());
}

TEST_P(Pictures, NetpbmReadsExactlyTheIntendedPixels) {
    const auto& p = GetParam();
    auto it = intended().find(p.file);
    ASSERT_NE(it, intended().end());
    const Picture& want = it->second;
    auto decoded =
        netpbm_decode(p.format == Format::bmp ? "bmptopnm" : "pcxtoppm", std::string(ZELVANE_RUN_DIR "/") + p.file);
    ASSERT_TRUE(decoded) << p.file;
    ASSERT_EQ(decoded->width(), p.width);
    ASSERT_EQ(decoded->height(), p.height);
    EXPECT_EQ(to_indices(*decoded, want.palette), indices_of(want.canvas)) << p.file;
}

TEST_P(Pictures, ImageMagickReadsItsFormatAndSize) {
    const auto& p = GetParam();
    const char* prefix = p.format == Format::bmp ? "bmp:" : "pcx:";
    auto out = run_output(std::string("/usr/bin/identify -format '%m %w %h' ") + prefix + ZELVANE_RUN_DIR "/" + p.file);
    ASSERT_TRUE(out) << p.file;
    std::string seen(out->begin(), out->end());
    std::string size = " " + std::to_string(p.width) + " " + std::to_string(p.height);
    EXPECT_EQ(seen.substr(0, 3), p.format == Format::bmp ? "BMP" : "PCX");
    EXPECT_NE(seen.find(size), std::string::npos) << seen;
}

INSTANTIATE_TEST_SUITE_P(AllFiles, Pictures, ::testing::ValuesIn(placements()), [](const auto& info) {
    std::string name = info.param.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(Pictures, GeneratingAgainGivesTheSameBytesAsTheFilesOnDisk) {
    ASSERT_FALSE(intended().empty());
    EXPECT_EQ(intended().size(), placements().size()); // no picture without its checks
    for (const auto& [name, picture] : intended()) {
        auto again = encode(picture);
        EXPECT_EQ(std::vector<unsigned char>(again.begin(), again.end()), file_bytes(name)) << name;
    }
}

TEST(Cover, KeepsTheButtonsColoursAndMatchesTheTopRow) {
    const Picture& cover = intended().at("cover.dat");
    auto near = [](Rgb c, Rgb want, int tolerance) {
        return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
               std::abs(c.b - want.b) <= tolerance;
    };
    EXPECT_TRUE(near(cover.palette[0], {0, 0, 0}, 8));
    EXPECT_TRUE(near(cover.palette[4], {0xAA, 0, 0}, 24));
    EXPECT_TRUE(near(cover.palette[7], {0xAA, 0xAA, 0xAA}, 16));
    EXPECT_TRUE(near(cover.palette[8], {0x55, 0x55, 0x55}, 16));
    EXPECT_TRUE(near(cover.palette[15], {0xFF, 0xFF, 0xFF}, 8));
    const Rgb light = cover.palette[11];
    EXPECT_GT(light.r + light.g + light.b, 3 * 0xAA) << "colour 11 must stand out on the grey button face";
    // the screen's row 0 shows colour 9 (the picture's rows land on 1 to 480): the picture's
    // own top rows are colour 9 too, so the cover has no seam
    for (int x = 0; x < 640; ++x)
        ASSERT_EQ(cover.canvas.at(x, 0), 9) << x;
}

TEST(Cover, OnlySkyAndFloorWhereTheMenuButtonsGo) {
    // the scene's objects, their shadows and the title stay clear of the buttons (x 200-450,
    // y 150-440) and of the gaps between them, which show nothing but the calm background
    const Canvas& c = intended().at("cover.dat").canvas;
    const std::set<int> background{1, 2, 3, 9};
    for (int y = 150 - 1; y <= 440 - 1; ++y) // the picture's row y is screen row y + 1
        for (int x = 200; x <= 450; ++x)
            ASSERT_TRUE(background.count(c.at(x, y))) << x << "," << y + 1;
}

TEST(ExitIcon, SitsOnTheButtonsLightGreyFace) {
    const Canvas& c = intended().at("exit.tdn").canvas;
    for (int x = 0; x < c.width(); ++x)
        EXPECT_EQ(c.at(x, 0), 7);
    for (int y = 0; y < c.height(); ++y) {
        EXPECT_EQ(c.at(0, y), 7);
        EXPECT_EQ(c.at(c.width() - 1, y), 7);
    }
}

TEST(TopView, EveryFigureTheExerciseDrawsShows) {
    const Canvas& c = intended().at("top.dat").canvas;
    std::map<int, int> histogram;
    for (std::uint8_t v : c.pixels())
        ++histogram[v];
    // the ground is light grey, so painting the box over in colour 7 removes it
    auto most =
        std::max_element(histogram.begin(), histogram.end(), [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_EQ(most->first, 7);
    EXPECT_EQ(histogram.count(8), 0u) << "the final box is drawn in colour 8 and must show on every pixel";
}

} // namespace
