// What the run-time library gave the programs: int86's register passing, far pointers,
// DOS-style file opening and the 15-bit random generator.
#include "machine_fixture.h"
#include "zelvane/random.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include "zelvane/test/case_name.h"

namespace zelvane {
namespace {

namespace fs = std::filesystem;

class DosTest : public testing::MachineTest {};

// With nobody answering the interrupt, the output record is a copy of the input, and int86 returns
// the ax value found there.
TEST_F(DosTest, UnansweredInterruptReturnsTheRegistersThatWentIn) {
    REGS in{}, out{};
    in.x.ax = 0x1234;
    in.x.si = 0x5678;
    EXPECT_EQ(int86(0x21, &in, &out), 0x1234);
    EXPECT_EQ(out.x.ax, 0x1234);
    EXPECT_EQ(out.x.si, 0x5678);
}

// The same record serves as request and reply, so the request must be read in full before the
// reply is written. The position comes back in cx and dx.
TEST_F(DosTest, ReplyMayOverwriteTheRequestRecord) {
    REGS regs{};
    regs.x.ax = 3; // the mouse's position and buttons
    int86(0x33, &regs, &regs);
    EXPECT_EQ(regs.x.cx, 320);
    EXPECT_EQ(regs.x.dx, 240);
}

// A pointer does not fit into a 16-bit segment and offset, so segments are numbers handed out for
// pointers and looked up again by MK_FP. Separate objects get separate segments, null is segment
// 0, and a segment that was not handed out leads to null.
TEST(FarPointer, SegmentAndOffsetLeadBackToThePointer) {
    int a[4] = {1, 2, 3, 4};
    int b = 5;
    unsigned short seg_a = FP_SEG(a), seg_b = FP_SEG(&b);
    EXPECT_NE(seg_a, seg_b);
    EXPECT_EQ(FP_SEG(a), seg_a); // the same pointer keeps its segment
    EXPECT_EQ(MK_FP(seg_a, FP_OFF(a)), static_cast<void*>(a));
    EXPECT_EQ(MK_FP(seg_b, FP_OFF(&b)), static_cast<void*>(&b));
    // With 4-byte ints, 8 bytes are two elements, which leads to a[2].
    EXPECT_EQ(MK_FP(seg_a, 8), static_cast<void*>(&a[2])); // offsets count bytes
    EXPECT_EQ(FP_SEG(nullptr), 0);
    EXPECT_EQ(MK_FP(0, 0), nullptr);
    EXPECT_EQ(MK_FP(0xA000, 0), nullptr); // nothing was handed out there
}

// A directory of data files, made the current one for the test.
class DosFileTest : public ::testing::Test {
  protected:
    DosFileTest() : dir_(fs::temp_directory_path() / ("zv-dosfile-" + std::to_string(getpid()))) {
        fs::create_directories(dir_ / "sub");
        old_ = fs::current_path();
        fs::current_path(dir_);
    }
    ~DosFileTest() override {
        // Step out of the directory before deleting it.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the test opens it.
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    // Reads to the end and closes the file, so the caller must not use f again; f must not be
    // null. The character is kept as an int so that a byte 0xFF is not taken for EOF.
    static std::string read(FILE* f) {
        std::string text;
        for (int c; (c = std::fgetc(f)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(f);
        return text;
    }
    fs::path dir_, old_;
};

struct OpenCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files; // name on disk, contents
    const char* asked;
    const char* want; // contents read, or nullptr: not opened
    friend std::ostream& operator<<(std::ostream& os, const OpenCase& c) { return os << c.name; }
};

class DosFopenTest : public DosFileTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(DosFopenTest, FindsTheFileDosWould) {
    for (auto [name, text] : GetParam().files)
        write(name, text);
    FILE* f = dos_fopen(GetParam().asked, "rb");
    // The case expects a refusal; a file opened against expectation is closed all the same so as
    // not to leak.
    if (!GetParam().want) {
        EXPECT_EQ(f, nullptr);
        if (f) std::fclose(f);
        return;
    }
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read(f), GetParam().want);
}

// An exact spelling is tried first, and another case is accepted for a plain file name. With a
// directory in front the path must match as written, so "SUB/at.dat" does not find "sub/at.dat".
INSTANTIATE_TEST_SUITE_P(
    Names, DosFopenTest,
    ::testing::Values(OpenCase{"ExactName", {{"hzk16", "font"}}, "hzk16", "font"},
                      OpenCase{"OtherCaseOnDisk", {{"3d.fli", "anim"}}, "3d.FLI", "anim"},
                      OpenCase{"UpperCaseOnDisk", {{"COVER.DAT", "bmp"}}, "cover.dat", "bmp"},
                      OpenCase{"ExactSpellingWins", {{"Top.dat", "other"}, {"top.dat", "exact"}}, "top.dat", "exact"},
                      OpenCase{"MissingIsMissing", {{"ch.dat", "song"}}, "xm.dat", nullptr},
                      OpenCase{"NoCaseFallbackThroughDirectories", {{"sub/at.dat", "song"}}, "SUB/at.dat", nullptr},
                      OpenCase{"PathsStillOpenAsGiven", {{"sub/at.dat", "song"}}, "sub/at.dat", "song"}),
    zelvane::test::case_name);

// Writing has to look for the existing spelling too; otherwise a file system that tells cases
// apart would end up with two score files, the old one unchanged.
TEST_F(DosFileTest, WritingUnderAnotherCaseReplacesTheSameFile) {
    write("SCORE.TXT", "old");
    FILE* f = dos_fopen("score.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_FALSE(fs::exists("score.txt"));
    EXPECT_EQ(read(std::fopen("SCORE.TXT", "rb")), "new");
}

struct NotAFile {
    const char* name;
    // Runs after the fixture has changed into its scratch directory, so relative names land there.
    std::function<void()> make; // makes "data.dat" in the current directory
    const char* asked;
    int why; // errno after the refusal
    friend std::ostream& operator<<(std::ostream& os, const NotAFile& c) { return os << c.name; }
};

class DosFopenRefuses : public DosFileTest, public ::testing::WithParamInterface<NotAFile> {};

// What is not a regular file is refused for reading as a missing file is, and at once: a FIFO
// with no writer would otherwise block the open for ever.
TEST_P(DosFopenRefuses, AtOnceAsIfMissing) {
    GetParam().make();
    std::atomic<bool> done{false};
    // A watchdog that waits up to 200 * 10 ms, two seconds. If the open is still stuck on a FIFO,
    // opening the writing end releases it, and the test fails on its result.
    std::thread unblock([&] {
        for (int i = 0; i < 200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) close(open("data.dat", O_WRONLY | O_NONBLOCK)); // fail the test, do not hang it
    });
    // Cleared first so that the value read afterwards comes from this call, and saved at once
    // because the join and the checks may change errno.
    errno = 0;
    FILE* f = dos_fopen(GetParam().asked, "rb");
    const int why = errno;
    // Set before the join so that the watchdog leaves its loop early instead of waiting out the
    // two seconds.
    done = true;
    unblock.join();
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
    EXPECT_EQ(why, GetParam().why) << std::strerror(why);
}

// The kind is judged after the name is resolved: a FIFO found under another case and a link to a
// device are both refused. A directory has its own error, EISDIR.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DosFopenRefuses,
    ::testing::Values(
        NotAFile{"Fifo", [] { ASSERT_EQ(mkfifo("data.dat", 0644), 0); }, "data.dat", EINVAL},
        NotAFile{"FifoUnderAnotherCase", [] { ASSERT_EQ(mkfifo("DATA.DAT", 0644), 0); }, "data.dat", EINVAL},
        NotAFile{"Directory", [] { fs::create_directory("data.dat"); }, "data.dat", EISDIR},
        NotAFile{"EndlessDevice", [] { fs::create_symlink("/dev/zero", "data.dat"); }, "data.dat", EINVAL}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the refused link: what counts is the target, not that the name is a link.
TEST_F(DosFileTest, LinkToARegularFileOpens) {
    write("real.dat", "song");
    fs::create_symlink("real.dat", "data.dat");
    EXPECT_EQ(read(dos_fopen("data.dat", "rb")), "song");
}

TEST(DosRand, FifteenBitValuesRepeatableBySeed) {
    dos_srand(7);
    std::vector<int> first;
    std::set<int> distinct;
    bool high_bit_seen = false;
    // 5000 draws from 32768 values should give some 4600 distinct ones, so the bound of 3000
    // leaves wide room. A value from 16384 up proves that the fifteenth bit is in use.
    for (int i = 0; i < 5000; ++i) {
        int v = dos_rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        high_bit_seen |= v >= 16384;
        if (i < 20) first.push_back(v);
        distinct.insert(v);
    }
    EXPECT_TRUE(high_bit_seen);
    EXPECT_GT(distinct.size(), 3000u);
    dos_srand(7);
    for (int v : first)
        EXPECT_EQ(dos_rand(), v);
    // A generator that ignored its seed would pass the repeat check above; a second seed rules
    // that out.
    dos_srand(8);
    std::vector<int> other;
    for (std::size_t i = 0; i < first.size(); ++i)
        other.push_back(dos_rand());
    EXPECT_NE(other, first);
}

TEST(DosRand, InjectedSourceIsUsedAndRemovable) {
    dos_srand(1);
    const int expected_first = dos_rand();
    dos_srand(1);
    int next = 0;
    // An injected value is cut to its low 15 bits: 32768 + 5 gives 5, and -1, with all bits set,
    // gives 32767.
    const int values[] = {0, 32767, 32768 + 5, -1};
    // The source refers to locals of this test and has four values to give, so it must be removed
    // before the test ends and not be drawn from a fifth time.
    set_rand_source([&] { return values[next++]; });
    EXPECT_EQ(dos_rand(), 0);
    EXPECT_EQ(dos_rand(), 32767);
    EXPECT_EQ(dos_rand(), 5);
    EXPECT_EQ(dos_rand(), 32767);
    set_rand_source({});
    // The seed was set again before the source was injected, so getting the first value now shows
    // that the four injected draws did not advance the generator.
    EXPECT_EQ(dos_rand(), expected_first); // the generator went on where it was
}

} // namespace
} // namespace zelvane
