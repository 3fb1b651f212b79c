// The FLI encoder on small synthetic animations, each made to exercise one choice or edge of the
// encodings; ffmpeg's flic decoder must give back every picture exactly.
#include "anim/fli_encoder.h"

#include "ffmpeg_frames.h"
#include "fli_reader.h"

#include "zelvane/test/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include "zelvane/test/case_name.h"

using namespace zelvane::anim;

namespace {

// Every component stays within the colour map's 0 to 63: entry 0 is {0, 7, 63} and entry 255 is
// {63, 4, 0}. The three channels follow different rules, so swapped channels or shifted entries
// show up when the palette is compared.
Palette test_palette() {
    Palette p;
    for (int i = 0; i < 256; ++i)
        p[i] = {std::uint8_t(i & 63), std::uint8_t((i * 3 + 7) & 63), std::uint8_t((255 - i) >> 2)};
    return p;
}

// Diagonal bands eight pixels wide: runs that byte-run coding packs well.
Picture bands() {
    Picture p;
    for (int y = 0; y < fli_height; ++y)
        for (int x = 0; x < fli_width; ++x)
            p[y * fli_width + x] = std::uint8_t((x / 8 + y / 8) * 5);
    return p;
}

// Takes the picture by value and returns the changed copy. Nothing is clipped, so the box must lie
// wholly inside the screen.
Picture with_box(Picture p, int left, int top, int size, std::uint8_t colour) {
    for (int y = top; y < top + size; ++y)
        for (int x = left; x < left + size; ++x)
            p[y * fli_width + x] = colour;
    return p;
}

// The fixed seed gives the same picture on every run, so the chunk types expected for it hold.
// Unsigned arithmetic wraps, and bits 16 to 23 are taken because the low bits of such a generator
// repeat after a short period.
Picture noise() {
    Picture p;
    std::uint32_t seed = 12345;
    for (auto& px : p)
        px = std::uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    return p;
}

// Changes at the corners, a lone change beyond a skip a byte cannot count, a long run of one
// colour, a long stretch of colours that never repeat, and changes a few pixels apart.
Picture edges() {
    Picture p = bands();
    p[0] ^= 1;
    p[fli_width * fli_height - 1] ^= 1;
    // The only change in row 100, so 300 unchanged pixels come before it, more than the 255 one
    // skip byte can hold.
    p[100 * fli_width + 300] ^= 1;
    // The bands already hold 200 at x 176 to 183, where (22 + 18) * 5 = 200, so the changes fall
    // into stretches of 166 and 26 pixels. The first is still too long for one signed count byte.
    for (int x = 10; x < 210; ++x)
        p[150 * fli_width + x] = 200;
    // Odd columns get 17 and even ones 24 to 172, so no two neighbours are equal. The 150 pixels
    // exceed the 127 that a signed count byte can hold.
    for (int x = 5; x < 155; ++x)
        p[160 * fli_width + x] = std::uint8_t(x % 2 ? 17 : 18 + x);
    // Between these changes lie 1, 2, 3, 0 and 3 unchanged pixels, around the point where skipping
    // them or copying them costs about the same.
    for (int x : {20, 22, 25, 29, 30, 34})
        p[170 * fli_width + x] ^= 0x40;
    return p;
}

Picture flat(std::uint8_t colour) {
    Picture p;
    p.fill(colour);
    return p;
}

// The pictures come from a function, so they are built when a test runs and not while the cases
// are being registered.
struct Animation {
    const char* name;
    std::function<std::vector<Picture>()> pictures;
    std::vector<std::vector<std::uint16_t>> chunk_types; // per frame, the ring frame last
};

class FliEncoder : public testing::TestWithParam<Animation> {
  protected:
    // Runs before each test of each animation. The encoded bytes are kept in memory for the
    // structure test and written to a file for ffmpeg, which needs a path.
    void SetUp() override {
        pictures = GetParam().pictures();
        bytes = encode_fli(pictures, test_palette(), 5);
        path = zelvane::test::scratch_path(std::string(GetParam().name) + ".fli").string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before ffmpeg opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<Picture> pictures;
    std::vector<std::uint8_t> bytes;
    std::string path;
};

TEST_P(FliEncoder, FfmpegDecodesEveryPictureAndTheRingFrameBackToTheFirst) {
    const ffmpeg::Decoded d = ffmpeg::decode(path, fli_width, fli_height);
    // The status starts at -1 and becomes ffmpeg's exit status once the pipe is closed, so a
    // failed start and a failed decode both stop the test here.
    ASSERT_EQ(d.status, 0) << d.error;
    ASSERT_EQ(d.frames.size(), pictures.size() + 1);
    const Palette palette = test_palette();
    for (std::size_t i = 0; i < d.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        // The index wraps for the ring frame: with three pictures, frame 3 is compared with
        // picture 0.
        const Picture& want = pictures[i % pictures.size()];
        ASSERT_TRUE(std::equal(want.begin(), want.end(), d.frames[i].indices.begin()));
        // the colour map's 6-bit components come out widened to eight bits, 63 to 255
        auto wide = [](int c) { return c << 2 | c >> 4; };
        // Checked on every frame, though only the first carries a colour map: the palette has to
        // persist. A component of 32 widens to 128 | 2 = 130.
        for (int c = 0; c < 256; ++c) {
            EXPECT_EQ(d.frames[i].palette[c][0], wide(palette[c].red));
            EXPECT_EQ(d.frames[i].palette[c][1], wide(palette[c].green));
            EXPECT_EQ(d.frames[i].palette[c][2], wide(palette[c].blue));
        }
    }
}

TEST_P(FliEncoder, ChoosesTheExpectedChunksInWellFormedFrames) {
    const fli::File f = fli::read(bytes);
    ASSERT_EQ(f.error, "");
    EXPECT_EQ(f.size, bytes.size());
    EXPECT_EQ(f.magic, 0xAF11);
    EXPECT_EQ(f.frames, pictures.size()) << "the ring frame is not counted";
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.height, 200);
    EXPECT_EQ(f.depth, 8);
    EXPECT_EQ(f.flags, 0);
    EXPECT_EQ(f.speed, 5);
    EXPECT_TRUE(f.reserved_zero);
    std::vector<std::vector<std::uint16_t>> types;
    for (const fli::Frame& frame : f.frame_list) {
        EXPECT_EQ(frame.magic, 0xF1FA);
        // The largest frame expected here holds a colour map and a stored picture: 16 + 778 +
        // 64006 = 64800 bytes.
        EXPECT_LT(frame.size, 65536u);
        // Added before the chunks are looked at, so a frame without chunks still counts as an
        // empty list.
        types.emplace_back();
        for (const fli::Chunk& c : frame.chunks) {
            types.back().push_back(c.type);
            EXPECT_EQ(c.size % 2, 0u) << "chunks keep an even length";
        }
    }
    // Compares the number of frames, the chunks in each and their order all at once.
    EXPECT_EQ(types, GetParam().chunk_types);
}

using Types = std::vector<std::vector<std::uint16_t>>;

INSTANTIATE_TEST_SUITE_P(Animations, FliEncoder,
                         testing::Values(Animation{"BoxMovingOverBands",
                                                   [] {
                                                       // Types 11, 12, 15 and 16 are the colour map, line
                                                       // delta, byte run and stored picture. The box moves
                                                       // four right and two down each time, and the ring
                                                       // frame's delta takes it back from (108, 54) to
                                                       // (100, 50).
                                                       return std::vector{with_box(bands(), 100, 50, 20, 7),
                                                                          with_box(bands(), 104, 52, 20, 7),
                                                                          with_box(bands(), 108, 54, 20, 7)};
                                                   },
                                                   Types{{11, 15}, {12}, {12}, {12}}},
                                         Animation{"StillPicturesNeedNoChunk",
                                                   [] {
                                                       return std::vector{bands(), bands(), bands()};
                                                   },
                                                   Types{{11, 15}, {}, {}, {}}},
                                         Animation{"NoiseIsStoredAsItStands",
                                                   [] {
                                                       // Noise has hardly any runs, so it is stored. The
                                                       // ring frame changes nearly every pixel back to
                                                       // bands, which byte runs pack well.
                                                       return std::vector{bands(), noise()};
                                                   },
                                                   Types{{11, 15}, {16}, {15}}},
                                         Animation{"EdgesOfTheLineDelta",
                                                   [] {
                                                       return std::vector{bands(), edges()};
                                                   },
                                                   Types{{11, 15}, {12}, {12}}},
                                         Animation{"WholeScreenChangeTakesAFullFrame",
                                                   [] {
                                                       // Colour 9 meets the bands only where 53 * 5 = 265
                                                       // wraps to 9, so nearly every pixel changes, and a
                                                       // flat screen is very short as byte runs.
                                                       return std::vector{bands(), flat(9)};
                                                   },
                                                   Types{{11, 15}, {15}, {15}}},
                                         Animation{"SinglePictureRingsToItself",
                                                   [] { return std::vector{with_box(flat(3), 0, 0, 10, 4)}; },
                                                   Types{{11, 15}, {}}},
                                         Animation{"NoiseFirstIsStoredAsItStands",
                                                   [] {
                                                       // The first frame must also be able to fall back to
                                                       // a stored picture, after its colour map, and the
                                                       // ring frame stores the noise again.
                                                       return std::vector{noise(), bands()};
                                                   },
                                                   Types{{11, 16}, {15}, {16}}}),
                         zelvane::test::case_name);

} // namespace
