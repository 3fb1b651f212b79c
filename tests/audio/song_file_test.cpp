// Song files read into a song buffer: whole files up to the buffer's size, nothing otherwise.
#include "song_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include "zelvane/test/case_name.h"

namespace zelvane::audio::test {
namespace {

struct SizeCase {
    std::size_t bytes;
    bool fits;
    // GoogleTest finds this by argument-dependent lookup and names the size in failure messages
    // instead of dumping the struct's raw bytes.
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.bytes << " bytes"; }
};

class SongFileSize : public testing::TestWithParam<SizeCase> {};

TEST_P(SongFileSize, FitsWholeOrLeavesTheBufferAlone) {
    TempDir dir;
    std::vector<std::uint8_t> content(GetParam().bytes);
    // Multiplying by an odd number runs through all 256 byte values before repeating, so content
    // that was shifted by a few bytes would not match.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = std::uint8_t(i * 7 + 1);
    const std::string path = dir.write("song.dat", content);

    // the buffer sits between two guards; an earlier song fills it
    std::vector<std::uint8_t> memory(song_buffer_bytes + 2 * 64, 0xA5);
    // The span covers the middle of memory and leaves 64 bytes on each side. Guards and buffer
    // have different fill values, so a write outside or a partial read shows.
    std::span<std::uint8_t, song_buffer_bytes> buffer(memory.data() + 64, song_buffer_bytes);
    std::fill(buffer.begin(), buffer.end(), 0x5A);

    EXPECT_EQ(read_song_file(path.c_str(), buffer), GetParam().fits);
    EXPECT_TRUE(std::all_of(memory.begin(), memory.begin() + 64, [](auto b) { return b == 0xA5; }));
    EXPECT_TRUE(std::all_of(memory.end() - 64, memory.end(), [](auto b) { return b == 0xA5; }));
    if (GetParam().fits) {
        EXPECT_TRUE(std::equal(content.begin(), content.end(), buffer.begin()));
        // no byte of the earlier song is left behind the file
        EXPECT_TRUE(std::all_of(buffer.begin() + long(content.size()), buffer.end(), [](auto b) { return b == 0; }));
    } else {
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](auto b) { return b == 0x5A; }));
    }
}

// The sizes close in on the limit from both sides: 60000 fills the buffer and 60001 is refused. A
// file of 0 bytes counts as read and leaves the buffer all zero.
INSTANTIATE_TEST_SUITE_P(Sizes, SongFileSize,
                         testing::Values(SizeCase{0, true}, SizeCase{1, true}, SizeCase{59999, true},
                                         SizeCase{60000, true}, SizeCase{60001, false}, SizeCase{250000, false}),
                         zelvane::test::CaseName{"Of"});

// On Linux a directory can be opened for reading and fails only when read, so a successful open
// alone does not show that there is a song.
TEST(SongFile, MissingFileOrDirectoryIsNotRead) {
    TempDir dir;
    std::array<std::uint8_t, song_buffer_bytes> buffer{};
    EXPECT_FALSE(read_song_file(dir.file("missing.dat").c_str(), buffer));
    EXPECT_FALSE(read_song_file(dir.path().c_str(), buffer));
    EXPECT_FALSE(read_song_file(nullptr, buffer));
}

} // namespace
} // namespace zelvane::audio::test
