// "3d.FLI" as the player finds it in the run directory: ffprobe and ffmpeg read it, ffmpeg's
// pictures are, index for index, the frames our renderer makes of the lesson's scene, and its
// first picture shows the sky and the checkered floor of the demonstration's rendering with the
// sphere round on a 4:3 screen.
#include "anim/lesson_animation.h"

#include "ffmpeg_frames.h"
#include "fli_reader.h"
#include "world.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace zelvane::anim;

namespace {

const std::string path = std::string(ZELVANE_RUN_DIR) + "/3d.FLI";

// A file that cannot be opened gives an empty vector, which the reader then reports as shorter
// than the header.
std::vector<std::uint8_t> file_bytes() {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LessonAnimation, FfprobeSeesA320By200PalettedFlicAtFourteenFramesASecond) {
    // The text includes ffprobe's error output, so printing it with a failed check shows why the
    // probe failed.
    const std::string info = ffmpeg::probe(path);
    EXPECT_NE(info.find("codec_name=flic"), std::string::npos) << info;
    EXPECT_NE(info.find("width=320"), std::string::npos) << info;
    EXPECT_NE(info.find("height=200"), std::string::npos) << info;
    EXPECT_NE(info.find("pix_fmt=pal8"), std::string::npos) << info;
    EXPECT_NE(info.find("r_frame_rate=14/1"), std::string::npos) << info << "an interval of 5/70 s";
    EXPECT_NE(info.find("nb_read_frames=" + std::to_string(animation_frames + 1)), std::string::npos) << info;
}

TEST(LessonAnimation, FramesAreByteRunThenLineDeltasWithASixBitColourMap) {
    const auto bytes = file_bytes();
    const fli::File f = fli::read(bytes);
    ASSERT_EQ(f.error, "");
    EXPECT_EQ(f.size, bytes.size());
    EXPECT_EQ(f.magic, 0xAF11);
    EXPECT_GE(f.frames, 60);
    EXPECT_LE(f.frames, 120);
    EXPECT_EQ(f.speed, 5);
    ASSERT_EQ(f.frame_list.size(), f.frames + 1u) << "the ring frame follows the counted ones";

    const fli::Frame& first = f.frame_list.front();
    ASSERT_EQ(first.chunks.size(), 2u);
    EXPECT_EQ(first.chunks[0].type, 11);
    EXPECT_EQ(first.chunks[1].type, 15);
    const std::size_t colours = first.chunks[0].body;
    EXPECT_EQ(zelvane::le16(bytes, colours), 1u) << "one packet";
    EXPECT_EQ(bytes[colours + 2], 0) << "skipping no register";
    EXPECT_EQ(bytes[colours + 3], 0) << "setting all 256";
    for (std::size_t i = 0; i < 768; ++i)
        EXPECT_LE(bytes[colours + 4 + i], 63) << "component " << i;

    int deltas = 0;
    for (std::size_t i = 1; i < f.frame_list.size(); ++i)
        for (const fli::Chunk& c : f.frame_list[i].chunks) {
            EXPECT_TRUE(c.type == 12 || c.type == 15 || c.type == 16) << "frame " << i << " chunk " << c.type;
            deltas += c.type == 12;
        }
    // the camera moves a little from frame to frame; the far tiles of the floor flicker as it
    // does, so a good share of the frames is stored whole
    EXPECT_GT(deltas, f.frames / 4);
}

// One test, as the rendering takes a few seconds.
TEST(LessonAnimation, FfmpegDecodesOurRenderedFramesAndTheRingFrameReturnsToTheFirst) {
    // Renders the scene afresh, so a file in the run directory that no longer matches the renderer
    // fails the comparison.
    const Animation ours = lesson_animation();
    ASSERT_EQ(ours.pictures.size(), std::size_t(animation_frames));
    const ffmpeg::Decoded theirs = ffmpeg::decode(path, fli_width, fli_height);
    ASSERT_EQ(theirs.status, 0) << theirs.error;
    // Must hold before the loop, which takes a picture for each decoded frame, and before frame 1
    // is read at the end.
    ASSERT_EQ(theirs.frames.size(), ours.pictures.size() + 1);
    auto wide = [](int c) { return c << 2 | c >> 4; };
    for (std::size_t i = 0; i < theirs.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Picture& want = ours.pictures[i % ours.pictures.size()];
        const auto mismatch = std::mismatch(want.begin(), want.end(), theirs.frames[i].indices.begin());
        // The offset counts along rows of 320, so pixel 3210 is row 10, column 10.
        ASSERT_EQ(mismatch.first, want.end()) << "first difference at pixel " << (mismatch.first - want.begin());
        for (int c = 0; c < 256; ++c) {
            ASSERT_EQ(theirs.frames[i].palette[c][0], wide(ours.palette[c].red)) << "colour " << c;
            ASSERT_EQ(theirs.frames[i].palette[c][1], wide(ours.palette[c].green)) << "colour " << c;
            ASSERT_EQ(theirs.frames[i].palette[c][2], wide(ours.palette[c].blue)) << "colour " << c;
        }
    }
    EXPECT_EQ(theirs.frames.back().indices, theirs.frames.front().indices);
    // A renderer that drew the same view every time would pass every comparison above, so movement
    // is checked separately.
    EXPECT_NE(theirs.frames[1].indices, theirs.frames.front().indices) << "the camera moves";
}

// Frame 0 as ffmpeg shows it: the top row all sky, in the blue of the rendering's sky at its top;
// the bottom rows the floor's light and dark tiles, both; the gold sphere as wide as it is tall
// once each pixel shows 1.2 times as tall as wide.
TEST(LessonAnimation, FrameZeroShowsTheRenderingsSkyAndFloorWithTheSphereRound) {
    const ffmpeg::Decoded theirs = ffmpeg::decode(path, fli_width, fli_height);
    ASSERT_EQ(theirs.status, 0) << theirs.error;
    ASSERT_FALSE(theirs.frames.empty());
    const ffmpeg::Frame& f = theirs.frames.front();
    auto in = [](int index, int first, int count) { return index >= first && index < first + count; };
    auto at = [&](int x, int y) { return int(f.indices[std::size_t(y * fli_width + x)]); };

    const int sky_blue = int(255 * zelvane::pictures::rendering_sky_top.b + 0.5);
    for (int x = 0; x < fli_width; ++x) {
        SCOPED_TRACE("column " + std::to_string(x));
        ASSERT_TRUE(in(at(x, 0), sky_first_colour, sky_colour_count)) << "colour " << at(x, 0);
        const auto& c = f.palette[std::size_t(at(x, 0))];
        EXPECT_LE(c[0], 8);
        EXPECT_LE(c[1], 8);
        EXPECT_NEAR(c[2], sky_blue, 12);
    }
    int light = 0, dark = 0, other = 0;
    for (int y = fli_height - 30; y < fli_height; ++y)
        for (int x = 0; x < fli_width; ++x) {
            const int i = at(x, y);
            light += in(i, light_tile_first_colour, light_tile_colour_count);
            dark += in(i, dark_tile_first_colour, dark_tile_colour_count);
            other += !in(i, light_tile_first_colour, light_tile_colour_count) &&
                     !in(i, dark_tile_first_colour, dark_tile_colour_count);
        }
    EXPECT_GT(light, 30 * fli_width / 4) << "the light tiles";
    EXPECT_GT(dark, 30 * fli_width / 4) << "the dark tiles";
    EXPECT_EQ(other, 0) << "nothing but floor at the bottom";

    int left = fli_width, right = -1, top = fli_height, bottom = -1;
    for (int y = 0; y < fli_height; ++y)
        for (int x = 0; x < fli_width; ++x)
            if (in(at(x, y), sphere_first_colour, sphere_colour_count)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "the sphere is in the picture";
    ASSERT_TRUE(left > 0 && right < fli_width - 1 && top > 0 && bottom < fli_height - 1) << "and whole";
    const double width = right - left + 1, shown_height = (bottom - top + 1) * 1.2;
    EXPECT_NEAR(width / shown_height, 1.0, 0.04) << width << " wide, " << shown_height << " tall as shown";
}

} // namespace
