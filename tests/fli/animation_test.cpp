// The file as a whole: header fields, the walk over the frames with its faults, the ring frame
// and the playback loop that goes on from the second frame.
#include "ffmpeg_reference.h"
#include "zelvane/test/fli_writer.h"
#include "zelvane/fli_decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include "zelvane/test/case_name.h"

namespace {

using namespace flitest;
using zelvane::fli::Animation;
using zelvane::fli::Error;
using zelvane::fli::Picture;

// Three frames and a ring frame that really leads back: the first picture is striped, the
// second and third paint two patches, the ring frame paints them back.
Bytes looping_file() {
    constexpr unsigned seed = 8; // lines 50 and 60 of the stripes start in colours 58 and 68
    const Bytes table = colour({full_table()});
    const Bytes second = line_delta(50, 1, {line(1, {fill_after(10, 30, 1)})});
    const Bytes third_colour = colour({{9, {{63, 63, 63}}}});
    const Bytes third = line_delta(60, 1, {line(1, {fill_after(0, 30, 2)})});
    std::vector<Bytes> back_lines(11, line(0, {}));
    back_lines[0] = line(1, {fill_after(10, 30, 50 + seed)});
    back_lines[10] = line(1, {fill_after(0, 30, 60 + seed)});
    const Bytes ring_colour = colour({{9, {full_table().colours[9]}}});
    const Bytes ring = line_delta(50, 11, back_lines);
    return file(HeaderFields{3, 7}, {frame({table, striped_picture(seed)}), frame({second}),
                                     frame({third_colour, third}), frame({ring_colour, ring})});
}

TEST(Animation, ReadsTheHeaderFields) {
    const Bytes bytes = file(HeaderFields{1, 9}, {frame({})});
    Animation animation;
    ASSERT_EQ(Animation::open(bytes, animation), Error::None);
    EXPECT_EQ(animation.header().frames, 1);
    EXPECT_EQ(animation.header().speed_ticks, 9); // the interval is the word at offset 16
    EXPECT_EQ(animation.header().depth, 8);
    EXPECT_EQ(animation.header().file_size, bytes.size());
}

TEST(Animation, LoopPlaysTheRingFrameThenGoesOnFromTheSecond) {
    const Bytes bytes = looping_file();
    Animation animation;
    ASSERT_EQ(Animation::open(bytes, animation), Error::None);
    ASSERT_TRUE(animation.has_ring());
    const auto reference = ffmpeg_decode(bytes, "loop");
    ASSERT_EQ(reference.size(), 4u);
    // the ring frame's picture is the first one again, so ffmpeg's frames 1-3 are the loop
    ASSERT_TRUE(same_as_reference(
        [&] {
            auto p = std::make_unique<Picture>();
            for (const auto& f : animation.frames().first(1))
                zelvane::fli::decode_frame(f.chunks, f.chunk_count, *p);
            return *p;
        }(),
        reference[3]));

    const std::size_t shown[] = {0, 1, 2, 3, 1, 2, 3, 1, 2, 3};
    auto picture = std::make_unique<Picture>();
    std::size_t index = 0;
    for (std::size_t step = 0; step < std::size(shown); ++step) {
        ASSERT_EQ(index, shown[step]) << "step " << step;
        const auto& frame = animation.frames()[index];
        ASSERT_EQ(zelvane::fli::decode_frame(frame.chunks, frame.chunk_count, *picture), Error::None);
        EXPECT_TRUE(same_as_reference(*picture, reference[index])) << "step " << step;
        index = animation.next(index);
    }
}

struct Order {
    std::string name;
    unsigned counted;
    bool ring;
    std::vector<std::size_t> shown;
};

std::ostream& operator<<(std::ostream& os, const Order& o) {
    return os << o.name;
}

class PlaybackOrder : public ::testing::TestWithParam<Order> {};

TEST_P(PlaybackOrder, FollowsTheRingFrame) {
    std::vector<Bytes> frames(GetParam().counted + (GetParam().ring ? 1 : 0), frame({}));
    Animation animation;
    ASSERT_EQ(Animation::open(file(HeaderFields{GetParam().counted}, frames), animation), Error::None);
    EXPECT_EQ(animation.has_ring(), GetParam().ring);
    std::vector<std::size_t> shown{0};
    while (shown.size() < GetParam().shown.size())
        shown.push_back(animation.next(shown.back()));
    EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Files, PlaybackOrder,
                         ::testing::Values(Order{"ThreeFramesAndRing", 3, true, {0, 1, 2, 3, 1, 2, 3, 1}},
                                           Order{"OneFrameAndRing", 1, true, {0, 1, 1, 1}},
                                           // without a ring frame nothing leads back, so the first frame is shown again
                                           Order{"ThreeFramesNoRing", 3, false, {0, 1, 2, 0, 1, 2, 0}},
                                           Order{"OneFrameNoRing", 1, false, {0, 0, 0}}),
                         zelvane::test::case_name);

TEST(Animation, TrailingBytesThatAreNoFrameAreNoRing) {
    for (const Bytes& trailer : {Bytes(5, 0), Bytes(40, 0xEE)}) {
        Bytes bytes = file({frame({}), frame({})});
        append(bytes, trailer);
        Animation animation;
        ASSERT_EQ(Animation::open(bytes, animation), Error::None) << trailer.size() << " bytes";
        EXPECT_FALSE(animation.has_ring()) << trailer.size() << " bytes";
        EXPECT_EQ(animation.frames().size(), 2u);
    }
}

struct FileFault {
    std::string name;
    Bytes bytes;
    Error expected;
};

std::ostream& operator<<(std::ostream& os, const FileFault& f) {
    return os << f.name;
}

Bytes cut_to(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes frame_size_set(Bytes bytes, std::size_t frame_at, std::uint32_t size) {
    for (int i = 0; i < 4; ++i)
        bytes[frame_at + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return bytes;
}

const Bytes kGood = file({frame({colour({full_table()}), striped_picture(0)}), frame({black()})});
const Bytes kGoodWithRing = file(HeaderFields{2}, {frame({black()}), frame({black()}), frame({black()})});

const FileFault kFileFaults[] = {
    {"EmptyFile", {}, Error::FileTooShort},
    {"HeaderCutShort", cut_to(kGood, 100), Error::FileTooShort},
    {"WrongFileMagic", file(HeaderFields{1, 5, 320, 200, 0xAF12}, {frame({})}), Error::NotFli},
    {"NotThe320x200Screen", file(HeaderFields{1, 5, 640, 480}, {frame({})}), Error::WrongScreen},
    {"NoFramesCounted", file(HeaderFields{0}, {}), Error::NoFrames},
    {"HeaderWithoutFrames", file(HeaderFields{2}, {}), Error::FrameTruncated},
    {"FileCutInsideTheFirstFrameHeader", cut_to(kGood, 128 + 10), Error::FrameTruncated},
    {"FileCutInsideTheFirstFrame", cut_to(kGood, 128 + 100), Error::FrameTruncated},
    {"FirstFrameSizePastTheEnd", frame_size_set(kGood, 128, 0x7FFFFFFF), Error::FrameTruncated},
    {"FirstFrameSizeBelowItsHeader", frame_size_set(kGood, 128, 15), Error::FrameTooSmall},
    {"WrongMagicOnTheFirstFrame", file({frame({}, 0xF100), frame({})}), Error::BadFrameMagic},
    {"DamagedChunkInTheFirstFrame", file({frame({line_delta(199, 2, {})}), frame({black()})}), Error::LinesPastScreen},
};

class FileFaults : public ::testing::TestWithParam<FileFault> {};

TEST_P(FileFaults, AreFoundBeforeAnythingIsShown) {
    Animation animation;
    Error e = Animation::open(GetParam().bytes, animation);
    if (e == Error::None) {
        auto scratch = std::make_unique<Picture>();
        e = animation.check(*scratch);
    }
    EXPECT_EQ(e, GetParam().expected) << zelvane::fli::describe(e);
}

INSTANTIATE_TEST_SUITE_P(Damaged, FileFaults, ::testing::ValuesIn(kFileFaults), zelvane::test::case_name);

struct LaterDamage {
    std::string name;
    Bytes bytes;
    std::size_t whole; // the frames that play
    Error damage;
};

std::ostream& operator<<(std::ostream& os, const LaterDamage& d) {
    return os << d.name;
}

const std::size_t kSecondFrameAt = 128 + frame({colour({full_table()}), striped_picture(0)}).size();

const LaterDamage kLaterDamage[] = {
    {"FileCutInsideTheLastFrame", cut_to(kGood, kGood.size() - 3), 1, Error::FrameTruncated},
    {"FileCutInsideALaterFrameHeader", cut_to(kGood, kSecondFrameAt + 7), 1, Error::FrameTruncated},
    {"FileCutInsideTheRingFrame", cut_to(kGoodWithRing, kGoodWithRing.size() - 1), 2, Error::FrameTruncated},
    {"LaterFrameSizePastTheEnd", frame_size_set(kGood, kSecondFrameAt, 0x7FFFFFFF), 1, Error::FrameTruncated},
    {"WrongMagicOnALaterFrame", file({frame({}), frame({}), frame({}, 0xF100)}), 2, Error::BadFrameMagic},
    {"DamagedChunkInALaterFrame", file({frame({black()}), frame({line_delta(199, 2, {})})}), 1, Error::LinesPastScreen},
    {"DamagedRingFrame", file(HeaderFields{2}, {frame({black()}), frame({black()}), frame({line_delta(199, 2, {})})}),
     2, Error::LinesPastScreen},
};

class LaterDamageKeepsTheWholeFrames : public ::testing::TestWithParam<LaterDamage> {};

// A file damaged after its first frames plays the frames before the damage and loops over
// them from the first, since the ring frame that would lead back is lost with the rest.
TEST_P(LaterDamageKeepsTheWholeFrames, AndLoopsOverThemFromTheFirst) {
    const LaterDamage& d = GetParam();
    Animation animation;
    ASSERT_EQ(Animation::open(d.bytes, animation), Error::None);
    auto scratch = std::make_unique<Picture>();
    ASSERT_EQ(animation.check(*scratch), Error::None);
    EXPECT_EQ(animation.frames().size(), d.whole);
    EXPECT_FALSE(animation.has_ring());
    EXPECT_EQ(animation.damage(), d.damage) << zelvane::fli::describe(animation.damage());
    EXPECT_EQ(animation.next(d.whole - 1), 0u);
}

INSTANTIATE_TEST_SUITE_P(Damaged, LaterDamageKeepsTheWholeFrames, ::testing::ValuesIn(kLaterDamage),
                         [](const auto& info) { return info.param.name; });

TEST(Animation, WholeFileHasNoDamage) {
    Animation animation;
    ASSERT_EQ(Animation::open(kGoodWithRing, animation), Error::None);
    auto scratch = std::make_unique<Picture>();
    ASSERT_EQ(animation.check(*scratch), Error::None);
    EXPECT_EQ(animation.damage(), Error::None);
    EXPECT_EQ(animation.frames().size(), 3u);
    EXPECT_TRUE(animation.has_ring());
}

} // namespace
