// FLI files written by GIMP's FLI writer (tests/fli/gimp, made by make_fixtures.scm there):
// its line deltas end lines with a skip to x = 320 and a byte for the next line, and its frames
// are padded to an even size that the last frame's padding byte leaves out of the file.  Every
// frame must decode as ffmpeg decodes it, also with colour chunks put into the later frames
// (GIMP's writer keeps one colour map for the whole animation and never writes them there).
#include "ffmpeg_reference.h"
#include "zelvane/test/fli_writer.h"
#include "zelvane/fli_decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

using namespace flitest;
using zelvane::fli::Animation;
using zelvane::fli::Error;
using zelvane::fli::Picture;

Bytes gimp_file(const std::string& name) {
    std::ifstream in(std::string(ZELVANE_SOURCE_DIR) + "/tests/fli/gimp/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The file with `chunk_bytes` put first into every frame from the second on.
Bytes with_colours_in_later_frames(const Bytes& gimp, const std::vector<Bytes>& colour_chunks) {
    Bytes out(gimp.begin(), gimp.begin() + 128);
    std::size_t at = 128;
    for (std::size_t index = 0; at + 16 <= gimp.size(); ++index) {
        const std::uint32_t size = gimp[at] | gimp[at + 1] << 8 | gimp[at + 2] << 16 | gimp[at + 3] << 24;
        const std::size_t end = std::min<std::size_t>(at + size, gimp.size());
        Bytes frame(gimp.begin() + at, gimp.begin() + end);
        if (index > 0) {
            const Bytes& extra = colour_chunks[(index - 1) % colour_chunks.size()];
            set32(frame, 0, static_cast<std::uint32_t>(size + extra.size()));
            const unsigned chunks = frame[6] | frame[7] << 8;
            frame[6] = static_cast<std::uint8_t>(chunks + 1);
            frame[7] = static_cast<std::uint8_t>((chunks + 1) >> 8);
            frame.insert(frame.begin() + 16, extra.begin(), extra.end());
        }
        append(out, frame);
        at = end;
    }
    set32(out, 0, static_cast<std::uint32_t>(out.size()));
    return out;
}

struct GimpFile {
    std::string name;
    std::string file;
    bool later_colours;
    std::size_t counted; // the frames of the header
    std::size_t shown;   // those ffmpeg shows (a last frame cut by the padding byte is not)
};

std::ostream& operator<<(std::ostream& os, const GimpFile& g) {
    return os << g.name;
}

const GimpFile kGimpFiles[] = {
    {"BoxTwoFrames", "box-2.fli", false, 2, 2},
    {"BoxSixFrames", "box-6.fli", false, 6, 6},
    {"BoxSixFramesWithLaterColours", "box-6.fli", true, 6, 6},
    {"EdgePixelsFiveFrames", "edges-5.fli", false, 5, 4},
    {"EdgePixelsWithLaterColours", "edges-5.fli", true, 5, 4},
    {"PlasmaThreeFrames", "plasma-3.fli", false, 3, 3},
    {"PlasmaWithLaterColours", "plasma-3.fli", true, 3, 3},
};

class GimpFiles : public ::testing::TestWithParam<GimpFile> {};

TEST_P(GimpFiles, PlayFrameForFrameAsFfmpegShowsThem) {
    const GimpFile& g = GetParam();
    Bytes bytes = gimp_file(g.file);
    ASSERT_GT(bytes.size(), 128u) << "fixture " << g.file << " is missing";
    if (g.later_colours) {
        bytes = with_colours_in_later_frames(
            bytes, {colour({{3, {{63, 0, 0}, {0, 63, 0}}}}), colour({full_table(11)}), colour({{200, {{1, 2, 3}}}})});
    }
    Animation animation;
    ASSERT_EQ(Animation::open(bytes, animation), Error::None);
    EXPECT_EQ(animation.header().frames, g.counted);
    auto picture = std::make_unique<Picture>();
    ASSERT_EQ(animation.check(*picture), Error::None);
    ASSERT_EQ(animation.frames().size(), g.shown) << zelvane::fli::describe(animation.damage());

    const auto reference = ffmpeg_decode(bytes, g.name);
    ASSERT_EQ(reference.size(), g.shown) << "ffmpeg decoded a different number of frames";
    *picture = Picture{};
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const auto& frame = animation.frames()[i];
        ASSERT_EQ(zelvane::fli::decode_frame(frame.chunks, frame.chunk_count, *picture), Error::None) << "frame " << i;
        EXPECT_TRUE(same_as_reference(*picture, reference[i])) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Writer, GimpFiles, ::testing::ValuesIn(kGimpFiles),
                         [](const auto& info) { return info.param.name; });

} // namespace
