// "3d.FLI" as the player finds it in the run directory: ffprobe and ffmpeg read it, and ffmpeg's
// pictures are, index for index, the frames our renderer makes of the lesson's scene.
#include "anim/lesson_animation.h"

#include "ffmpeg_frames.h"
#include "fli_reader.h"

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
    // At 14 frames a second, 60 to 120 frames last about 4.3 to 8.6 seconds.
    EXPECT_GE(f.frames, 60);
    EXPECT_LE(f.frames, 120);
    EXPECT_EQ(f.speed, 5);
    ASSERT_EQ(f.frame_list.size(), f.frames + 1u) << "the ring frame follows the counted ones";

    const fli::Frame& first = f.frame_list.front();
    // Stops here on any other count, as both chunks are indexed below.
    ASSERT_EQ(first.chunks.size(), 2u);
    EXPECT_EQ(first.chunks[0].type, 11);
    EXPECT_EQ(first.chunks[1].type, 15);
    // The body starts after the chunk's six-byte header: two bytes of packet count, one of skip,
    // one of colour count, where 0 stands for 256, then 768 components from offset 4.
    const std::size_t colours = first.chunks[0].body;
    EXPECT_EQ(zelvane::le16(bytes, colours), 1u) << "one packet";
    EXPECT_EQ(bytes[colours + 2], 0) << "skipping no register";
    EXPECT_EQ(bytes[colours + 3], 0) << "setting all 256";
    for (std::size_t i = 0; i < 768; ++i)
        EXPECT_LE(bytes[colours + 4 + i], 63) << "component " << i;

    int deltas = 0;
    for (std::size_t i = 1; i < f.frame_list.size(); ++i)
        for (const fli::Chunk& c : f.frame_list[i].chunks) {
            // A colour map is not accepted after the first frame, so one palette serves the whole
            // animation, ring frame included.
            EXPECT_TRUE(c.type == 12 || c.type == 15 || c.type == 16) << "frame " << i << " chunk " << c.type;
            deltas += c.type == 12;
        }
    // There are as many later frames as counted ones, since the ring frame makes up for the first.
    // With 100 frames, at least 51 line deltas are needed.
    EXPECT_GT(deltas, f.frames / 2) << "the camera moves a little from frame to frame";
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

} // namespace
