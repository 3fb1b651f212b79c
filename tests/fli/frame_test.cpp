// Chunk decoding: small files of each chunk type and packet form, decoded frame by frame and
// compared with ffmpeg's decode of the same file; damaged chunks stop with their fault.
#include "ffmpeg_reference.h"
#include "zelvane/test/fli_writer.h"
#include "zelvane/fli_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include "zelvane/test/case_name.h"

namespace {

using namespace flitest;
using zelvane::fli::Animation;
using zelvane::fli::Error;
using zelvane::fli::Picture;

// Two tables drive most of the tests here. Each entry of the first builds a whole file;
// `Animation::open` splits it into frames, and one `Picture` is carried through `decode_frame` for
// all of them, because a frame only changes what the earlier ones left. After each step that
// picture is held against the reference frame of the same index. Entries of the second table skip
// the file and frame headers: they hand raw chunk bytes and a chunk count straight to
// `decode_frame` and look only at the error it returns. A separate test covers the range of
// changed colour registers.
struct FileCase {
    std::string name;
    // Called inside the test body, so a case's file is built only when that case runs.
    std::function<Bytes()> make;
};

// GoogleTest prints the parameter through this when a case fails, so the message shows the case's
// name.
std::ostream& operator<<(std::ostream& os, const FileCase& c) {
    return os << c.name;
}

// Must stay above the case table: the builders use it without capturing it. Most cases put it in
// their first frame, so that later colour changes are checked against a full set of registers.
const Bytes kTable = colour({full_table()});

const FileCase kReferenceFiles[] = {
    {"ByteRunRunsAndLiterals",
     [] {
         return file({frame({kTable, striped_picture(0)})});
     }},
    {"ByteRunLongestCounts",
     [] {
         // -128 is a literal of 128 bytes; 127 the longest run
         return file({frame({kTable, byte_run([](int y) {
                                 // 128 + 127 + 65 = 320, exactly one line, so the longest counts
                                 // are tried without any spill.
                                 return line(3, {literal(ramp(128, y)), run(127, static_cast<std::uint8_t>(y)),
                                                 literal(ramp(65, 200 - y))});
                             })})});
     }},
    {"ByteRunIgnoresLinePacketCount",
     [] {
         // packet counts of 0 and 255 that old writers left: the line's width decides
         return file({frame({kTable, byte_run([](int y) {
                                 // 120 + 80 + 120 = 320 pixels from three packets, while the count
                                 // byte claims 255 on even lines and 0 on odd ones.
                                 return line(y % 2 ? 0 : 255, {run(120, 9), literal(ramp(80, y)), run(120, 33)});
                             })})});
     }},
    {"ColourPacketsWithSkips",
     [] {
         // The packets set registers 0 to 2, then 3 + 10 = 13 and 14, then 15 + 200 = 215 to 219.
         const Bytes first = colour({{0, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
                                     {10, {{63, 0, 0}, {0, 63, 0}}},
                                     {200, {{10, 20, 30}, {11, 21, 31}, {12, 22, 32}, {13, 23, 33}, {14, 24, 34}}}});
         // a skip counts from where the previous packet ended: register 3, then 254
         const Bytes second = colour({{3, {{40, 41, 42}}}, {250, {{50, 51, 52}}}});
         return file(
             {frame({kTable, striped_picture(1)}), frame({first}), frame({second}), frame({colour({full_table(17)})})});
     }},
    {"ColourComponentsKeepSixBits",
     [] {
         // All but one of these components lie above 64, and 64 itself is past the 6-bit range
         // too. Their low six bits are 6, 8 and 63 for register 5 and 0, 0, 0 for register 6.
         return file({frame({colour({{5, {{70, 200, 255}, {64, 128, 192}}}})})});
     }},
    {"LineDeltaSkipsRunsAndLiterals",
     [] {
         const Bytes delta =
             line_delta(3, 5,
                        {line(3, {copy_after(0, ramp(4, 100)), fill_after(10, 6, 77), copy_after(255, ramp(3, 50))}),
                         line(0, {}), // a line with no packets stays as it was
                         line(2, {fill_after(1, 128, 5), fill_after(0, 1, 6)}),
                         line(2, {copy_after(0, {}), copy_after(7, ramp(127, 0))}), // a count of 0 moves nothing
                         line(1, {fill_after(255, 65, 200)})});
         return file({frame({kTable, striped_picture(2)}), frame({delta})});
     }},
    {"LineDeltaReachesLastLineAndColumn",
     [] {
         // A skip is one byte, so x 315 takes two packets: 255 with no pixels, then 60 more.
         std::vector<Bytes> lines;
         for (int y = 190; y < 200; ++y) {
             lines.push_back(line(2, {copy_after(255, {}), copy_after(60, ramp(5, y))})); // x 315..319
         }
         return file({frame({kTable, striped_picture(3)}), frame({line_delta(190, 10, lines)})});
     }},
    {"BlackClearsThePicture",
     [] {
         // The delta paints only 20 pixels, so any stripe that survived the clearing would still
         // show around them.
         const Bytes delta = line_delta(100, 1, {line(1, {fill_after(50, 20, 9)})});
         return file({frame({kTable, striped_picture(4)}), frame({black()}), frame({delta})});
     }},
    {"CopyIsARawPicture",
     [] {
         // The value wraps at 256 and the i / 320 term shifts it by line: pixel 320 gets 2241 mod
         // 256 = 193, where pixel 0 has 0. A picture copied with a wrong offset therefore differs.
         Bytes pixels;
         for (int i = 0; i < 64000; ++i)
             pixels.push_back(static_cast<std::uint8_t>(i * 7 + i / 320));
         const Bytes delta = line_delta(0, 2, {line(1, {copy_after(3, {1, 2})}), line(1, {fill_after(0, 3, 4)})});
         return file({frame({kTable, copy(pixels)}), frame({delta})});
     }},
    {"OtherChunksAreSkipped",
     [] {
         // One skipped chunk stands before the colours and one between colours and picture, so
         // both useful chunks are found only if the decoder steps over exactly the right number of
         // bytes.
         const Bytes stamp = chunk(18, ramp(300, 0));
         const Bytes unknown = chunk(99, {0xFF, 0xFF, 0xFF});
         return file({frame({stamp, kTable, unknown, striped_picture(5)})});
     }},
    {"EmptyFrameKeepsThePicture",
     [] {
         // Frames without chunks still count as frames: three must come out, all with the same
         // picture.
         return file({frame({kTable, striped_picture(6)}), frame({}), frame({})});
     }},
    {"SeveralChunksInOneFrame",
     [] {
         // The second frame changes colours both before and after its delta, so the two colour
         // chunks must add up and neither may end the frame.
         const Bytes delta = line_delta(20, 1, {line(1, {fill_after(0, 100, 250)})});
         return file({frame({kTable, striped_picture(7)}),
                      frame({colour({{250, {{1, 1, 1}}}}), delta, colour({{0, {{2, 2, 2}}}})})});
     }},
    {"LineDeltaGoesOnToTheNextLine",
     [] {
         // as GIMP writes a line: a skip that reaches x = 320, then a byte that lands on the
         // first pixel of the next line; and a literal and a run that cross the line's end
         const Bytes delta = line_delta(
             10, 4,
             {line(2, {copy_after(255, {}), copy_after(65, Bytes(1, 42))}), line(1, {copy_after(250, ramp(100, 3))}),
              line(2, {copy_after(200, {}), fill_after(100, 90, 17)}),
              line(3, {copy_after(255, {}), copy_after(255, {}), copy_after(255, ramp(2, 9))})});
         return file({frame({kTable, striped_picture(9)}), frame({delta})});
     }},
    {"ByteRunSpillsOntoTheNextLine",
     [] {
         // every line but the last runs a few pixels past its end; the next line starts over
         return file({frame({kTable, byte_run([](int y) {
                                 const auto v = static_cast<std::uint8_t>(y);
                                 // The last line must come to exactly 127 + 127 + 66 = 320,
                                 // because a pixel past it would leave the screen and be a fault.
                                 // The other lines run y % 50 pixels over, up to 49, which the
                                 // following line paints again.
                                 if (y == 199) return line(3, {run(127, v), run(127, v), run(66, 1)});
                                 const int spill = 66 + y % 50;
                                 return line(3, {run(127, v), literal(ramp(127, v)), run(spill, 200)});
                             })})});
     }},
    {"RingFrameFollowsTheCountedFrames",
     [] {
         const Bytes there = line_delta(50, 1, {line(1, {fill_after(10, 30, 1)})});
         const Bytes back = line_delta(50, 1, {line(1, {fill_after(10, 30, 50 + 8)})});
         // The header counts two frames but three are written; the third must be listed and
         // decoded like the others.
         return file(HeaderFields{2}, {frame({kTable, striped_picture(8)}), frame({there}), frame({back})});
     }},
};

class DecodesLikeFfmpeg : public ::testing::TestWithParam<FileCase> {};

TEST_P(DecodesLikeFfmpeg, EveryFrameHasTheSameIndicesAndColours) {
    // Must outlive `animation`, whose frames refer to their chunks inside this buffer.
    const Bytes bytes = GetParam().make();
    Animation animation;
    ASSERT_EQ(Animation::open(bytes, animation), Error::None);
    const auto reference = ffmpeg_decode(bytes, GetParam().name);
    // Also stops the test when ffmpeg gave nothing, and keeps the loop's index valid for both
    // lists.
    ASSERT_EQ(reference.size(), animation.frames().size()) << "ffmpeg decoded a different number of frames";
    // Starts zeroed and is never reset between frames, since deltas and empty frames build on the
    // previous picture.
    auto picture = std::make_unique<Picture>();
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const auto& frame = animation.frames()[i];
        // A decoding error ends the test, as later frames would start from a wrong picture; a mere
        // difference in the comparison is noted and the loop goes on.
        ASSERT_EQ(zelvane::fli::decode_frame(frame.chunks, frame.chunk_count, *picture), Error::None) << "frame " << i;
        EXPECT_TRUE(same_as_reference(*picture, reference[i])) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(ChunkTypes, DecodesLikeFfmpeg, ::testing::ValuesIn(kReferenceFiles), zelvane::test::case_name);

TEST(DecodeFrame, ReportsTheColourRegistersTheFrameChanged) {
    auto picture = std::make_unique<Picture>();
    // Skips start again from register 0 in each chunk, so the second one sets register 40, not 9 +
    // 40 = 49.
    const Bytes chunks = join({colour({{7, {{1, 1, 1}, {2, 2, 2}}}}), colour({{40, {{3, 3, 3}}}})});
    ASSERT_EQ(zelvane::fli::decode_frame(chunks, 2, *picture), Error::None);
    // The range is half-open and spans everything between the lowest and highest change: 7 to 41
    // includes registers 9 to 39, which no packet touched.
    EXPECT_EQ(picture->dac_first, 7);
    EXPECT_EQ(picture->dac_end, 41);
    // a frame without colours changes none, so the player leaves the DAC alone
    ASSERT_EQ(zelvane::fli::decode_frame(black(), 1, *picture), Error::None);
    // The same picture still held 7 and 41 from the call before, so this also shows that each call
    // starts a new range.
    EXPECT_EQ(picture->dac_first, picture->dac_end);
}

struct ChunkFault {
    std::string name;
    Bytes chunks;
    // Given apart from the bytes, so a case can claim more chunks than are there.
    std::uint16_t chunk_count;
    Error expected;
};

std::ostream& operator<<(std::ostream& os, const ChunkFault& c) {
    return os << c.name;
}

// Overwrites the little-endian size in the chunk's first four bytes and leaves the real length
// alone, so the two can disagree. The chunk must hold at least four bytes.
Bytes with_size(Bytes chunk_bytes, std::uint32_t size) {
    chunk_bytes[0] = size & 0xFF;
    chunk_bytes[1] = (size >> 8) & 0xFF;
    chunk_bytes[2] = (size >> 16) & 0xFF;
    chunk_bytes[3] = size >> 24;
    return chunk_bytes;
}

// Shortens the chunk and corrects its size to match, so the chunk itself fits the frame and the
// fault is found in its packets: `DataTruncated`, not `ChunkTruncated`. `keep` must be at least 4.
Bytes cut(Bytes chunk_bytes, std::size_t keep) {
    chunk_bytes.resize(keep);
    return with_size(chunk_bytes, static_cast<std::uint32_t>(keep));
}

Bytes lines_of(int count, const Bytes& one) {
    Bytes d;
    for (int i = 0; i < count; ++i)
        append(d, one);
    return d;
}

const ChunkFault kChunkFaults[] = {
    {"ChunkSizePastFrameEnd", with_size(black(), 1000), 1, Error::ChunkTruncated},
    {"ChunkSizeBelowItsHeader", with_size(black(), 3), 1, Error::ChunkTooSmall},
    {"MoreChunksThanTheFrameHolds", black(), 3, Error::ChunkTruncated},
    {"HalfAChunkHeader", Bytes{6, 0, 0}, 1, Error::ChunkTruncated},
    {"DeltaLinesPastTheBottom", line_delta(150, 60, {}), 1, Error::LinesPastScreen},
    {"DeltaLineCountOver200", line_delta(0, 201, {}), 1, Error::LinesPastScreen},
    {"DeltaRunPastTheScreenEnd", line_delta(199, 1, {line(2, {fill_after(200, 100, 1), fill_after(0, 21, 2)})}), 1,
     Error::RunPastScreen},
    {"DeltaLiteralPastTheScreenEnd", line_delta(199, 1, {line(2, {copy_after(255, {}), copy_after(60, ramp(6, 0))})}),
     1, Error::RunPastScreen},
    {"DeltaSkipPastTheScreenEndThenALiteral",
     line_delta(199, 1, {line(3, {copy_after(255, {}), copy_after(66, {}), copy_after(0, Bytes(1, 1))})}), 1,
     Error::RunPastScreen},
    {"DeltaPacketsPastChunkEnd", cut(line_delta(0, 1, {line(1, {copy_after(0, ramp(100, 0))})}), 60), 1,
     Error::DataTruncated},
    {"DeltaLinesPastChunkEnd", line_delta(0, 3, {line(0, {}), line(0, {})}), 1, Error::DataTruncated},
    // each line spills one pixel onto the next, and the last one past the screen
    {"ByteRunPastTheScreenEnd", chunk(15, lines_of(200, line(3, {run(127, 1), run(127, 2), run(67, 3)}))), 1,
     Error::RunPastScreen},
    {"ByteRunLiteralPastTheScreenEnd",
     chunk(15, join({lines_of(199, line(3, {run(127, 1), run(127, 2), run(66, 3)})),
                     line(3, {run(127, 1), run(127, 2), literal(ramp(67, 0))})})),
     1, Error::RunPastScreen},
    {"ByteRunZeroCount", chunk(15, Bytes{1, 0, 5}), 1, Error::ZeroRun},
    {"ByteRunStopsShortOfTheLastLine", chunk(15, lines_of(199, line(3, {run(127, 1), run(127, 2), run(66, 3)}))), 1,
     Error::DataTruncated},
    {"ByteRunLiteralPastChunkEnd", chunk(15, Bytes{1, static_cast<std::uint8_t>(-50), 1, 2, 3}), 1,
     Error::DataTruncated},
    {"CopyShortOfAPicture", chunk(16, Bytes(63999, 1)), 1, Error::DataTruncated},
    {"ColoursPastRegister255",
     colour({{250, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}, {7, 7, 7}}}}), 1,
     Error::ColoursPastTable},
    {"FullTableAfterASkip", colour({{1, full_table().colours}}), 1, Error::ColoursPastTable},
    {"SecondPacketPastRegister255", colour({full_table(), {0, {{1, 1, 1}}}}), 1, Error::ColoursPastTable},
    {"ColoursPastChunkEnd", cut(colour({full_table()}), 100), 1, Error::DataTruncated},
};

class ChunkFaults : public ::testing::TestWithParam<ChunkFault> {};

TEST_P(ChunkFaults, StopWithTheirFault) {
    auto picture = std::make_unique<Picture>();
    // Only the returned fault is compared; what a failed call leaves in the picture is not
    // checked.
    EXPECT_EQ(zelvane::fli::decode_frame(GetParam().chunks, GetParam().chunk_count, *picture), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Damaged, ChunkFaults, ::testing::ValuesIn(kChunkFaults), zelvane::test::case_name);

} // namespace
