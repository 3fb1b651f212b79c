// fli_play and fli_check on a machine made by the test: files refused before the screen is
// touched, a key that was already waiting, and playback that loops until a key arrives.
#include "fli.h"
#include "zelvane/test/fli_writer.h"
#include "zelvane/fli_decoder.h"
#include "zelvane/input.h"
#include "zelvane/machine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <functional>

#include "zelvane/test/case_name.h"

namespace {

using namespace flitest;
namespace fs = std::filesystem;

constexpr std::uint16_t kEnter = 0x1C0D;

class FliPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        zelvane::MachineOptions options;
        options.start_display = false;
        options.time_scale = 0;
        std::string error;
        auto created = zelvane::create_machine(options, &error);
        ASSERT_TRUE(created) << error;
        mapping_ = std::move(*created);
        zelvane::use_machine(mapping_.get());
        old_dir_ = fs::current_path();
        dir_ = fs::path(::testing::TempDir()) / ("fli_play_" + std::to_string(getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        dos_set_vmode(0x13);
    }

    void TearDown() override {
        fs::current_path(old_dir_);
        fs::remove_all(dir_);
        zelvane::use_machine(nullptr);
    }

    zelvane::Machine& m() { return *mapping_.get(); }

    void write(const std::string& name, const Bytes& bytes) {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    void push_key(std::uint16_t code) { ASSERT_TRUE(zelvane::push_key(m(), code)); }

    bool keys_waiting() { return m().hardware.keyboard.head != m().hardware.keyboard.tail; }

    // Marks every pixel of video memory and every DAC register so that any write shows.
    void paint_sentinel() {
        m().hardware.video.memory.fill(0xA5);
        for (auto& rgb : m().hardware.video.dac)
            rgb = {1, 2, 3};
    }

    ::testing::AssertionResult untouched() {
        const auto& memory = m().hardware.video.memory;
        for (std::size_t i = 0; i < memory.size(); ++i) {
            if (memory[i] != 0xA5) return ::testing::AssertionFailure() << "video memory " << i << " written";
        }
        for (int i = 0; i < 256; ++i) {
            if (m().hardware.video.dac[i] != std::array<std::uint8_t, 3>{1, 2, 3}) {
                return ::testing::AssertionFailure() << "DAC register " << i << " written";
            }
        }
        return ::testing::AssertionSuccess();
    }

    zelvane::MachineMapping mapping_;
    fs::path old_dir_, dir_;
};

// Two frames and a ring frame: the second paints the corner and changes register 9, the ring
// frame paints the corner back and restores the register.
Bytes small_animation() {
    const Bytes table = colour({full_table()});
    const Bytes to_second = line_delta(0, 1, {line(1, {fill_after(0, 10, 201)})});
    const Bytes back = line_delta(0, 1, {line(1, {fill_after(0, 10, 0)})});
    return file(HeaderFields{2, 1},
                {frame({table, striped_picture(0)}), frame({colour({{9, {{63, 0, 63}}}}), to_second}),
                 frame({colour({{9, {full_table().colours[9]}}}), back})});
}

struct Refusal {
    std::string name;
    std::string file_name; // created in the current directory when not empty
    Bytes bytes;
    const char* played;
    int mode;
    int expected;
};

std::ostream& operator<<(std::ostream& os, const Refusal& r) {
    return os << r.name;
}

Bytes with_magic(Bytes b, std::uint16_t magic) {
    b[4] = magic & 0xFF;
    b[5] = magic >> 8;
    return b;
}

Bytes cut_to(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}

const Refusal kRefusals[] = {
    {"MissingFile", "", {}, "3d.FLI", 0x13, FLI_CANNOT_OPEN},
    {"EmptyName", "", {}, "", 0x13, FLI_CANNOT_OPEN},
    {"TextFile", "notes.fli", {'h', 'e', 'l', 'l', 'o', '\n'}, "notes.fli", 0x13, FLI_NOT_FLI},
    {"WrongMagic", "a.fli", with_magic(small_animation(), 0xAF12), "a.fli", 0x13, FLI_NOT_FLI},
    {"TruncatedFile", "a.fli", cut_to(small_animation(), 3000), "a.fli", 0x13, FLI_DAMAGED},
    {"DamagedFirstFrame", "a.fli", file({frame({line_delta(100, 101, {})}), frame({black()})}), "a.fli", 0x13,
     FLI_DAMAGED},
    {"ScreenNotIn256Colours", "a.fli", small_animation(), "a.fli", 0x12, FLI_WRONG_MODE},
};

class FliPlayRefuses : public FliPlay, public ::testing::WithParamInterface<Refusal> {};

TEST_P(FliPlayRefuses, ReturnsAtOnceAndLeavesTheScreen) {
    const Refusal& r = GetParam();
    if (!r.file_name.empty()) write(r.file_name, r.bytes);
    dos_set_vmode(r.mode);
    paint_sentinel();
    push_key(kEnter); // a refused file must not eat the key either
    EXPECT_EQ(fli_play(r.played), r.expected);
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(keys_waiting());
}

// The check before playback finds the same faults, and a good file in any screen mode.
TEST_P(FliPlayRefuses, CheckFindsTheSameFaultWithoutTouchingAnything) {
    const Refusal& r = GetParam();
    if (!r.file_name.empty()) write(r.file_name, r.bytes);
    dos_set_vmode(r.mode);
    paint_sentinel();
    push_key(kEnter);
    EXPECT_EQ(fli_check(r.played), r.expected == FLI_WRONG_MODE ? FLI_OK : r.expected);
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(keys_waiting());
    EXPECT_EQ(dos_get_vmode(), r.mode);
}

INSTANTIATE_TEST_SUITE_P(Files, FliPlayRefuses, ::testing::ValuesIn(kRefusals), zelvane::test::case_name);

// A header that passes the check, followed by nothing: what a file made larger by a hole
// looks like to the reader.
void write_sparse(const std::string& name, bool with_header, std::uint64_t size) {
    {
        std::ofstream out(name, std::ios::binary);
        if (with_header) {
            const Bytes header = file(HeaderFields{3}, {});
            out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
        }
    }
    ASSERT_EQ(truncate(name.c_str(), static_cast<off_t>(size)), 0) << std::strerror(errno);
}

std::uint64_t memory_bytes() {
    return static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

struct OutsideFile {
    std::string name;
    std::function<void()> make; // makes "x.fli" in the current directory
    int expected;
};

std::ostream& operator<<(std::ostream& os, const OutsideFile& f) {
    return os << f.name;
}

const OutsideFile kOutsideFiles[] = {
    {"Fifo", [] { ASSERT_EQ(mkfifo("x.fli", 0644), 0); }, FLI_CANNOT_OPEN},
    {"Directory", [] { fs::create_directory("x.fli"); }, FLI_CANNOT_OPEN},
    {"EndlessDevice", [] { fs::create_symlink("/dev/zero", "x.fli"); }, FLI_CANNOT_OPEN},
    // only the header and the first frame's header are read before the file is refused
    {"SparseFile200MbWithAHeader", [] { write_sparse("x.fli", true, 200u << 20); }, FLI_DAMAGED},
    {"SparseFile200MbWithoutAHeader", [] { write_sparse("x.fli", false, 200u << 20); }, FLI_NOT_FLI},
    {"LargerThanTheMachinesMemory", [] { write_sparse("x.fli", true, memory_bytes() + (1ull << 30)); }, FLI_NO_MEMORY},
    {"NoReadPermission",
     [] {
         write_sparse("x.fli", true, 1000);
         fs::permissions("x.fli", fs::perms::none);
     },
     FLI_CANNOT_OPEN},
};

class FliOpenRefuses : public FliPlay, public ::testing::WithParamInterface<OutsideFile> {};

// Files that would hang or flood the player are refused at once.  Tests run as root, whom
// permissions do not stop, so the open is made with the file system identity of nobody
// (setfsuid drops the permission override for this thread only).
TEST_P(FliOpenRefuses, AtOnceWithTheirReason) {
    GetParam().make();
    paint_sentinel();
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        // a FIFO that blocked the open is given a writer, so the test fails instead of hanging
        for (int i = 0; i < 200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) close(open("x.fli", O_WRONLY | O_NONBLOCK));
    });
    const int old_fsuid = setfsuid(65534);
    const auto start = std::chrono::steady_clock::now();
    fli_file* file = nullptr;
    const int result = fli_open("x.fli", &file);
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    setfsuid(static_cast<uid_t>(old_fsuid));
    done = true;
    watchdog.join();
    fli_close(file);
    std::printf("%s refused in %.2f ms\n", GetParam().name.c_str(), took);
    EXPECT_EQ(result, GetParam().expected);
    EXPECT_TRUE(untouched());
}

INSTANTIATE_TEST_SUITE_P(Files, FliOpenRefuses, ::testing::ValuesIn(kOutsideFiles),
                         [](const auto& info) { return info.param.name; });

TEST_F(FliPlay, KeyAlreadyWaitingEndsBeforeTheFirstFrame) {
    write("3D.FLI", small_animation()); // DOS names ignore case
    paint_sentinel();
    push_key(kEnter);
    EXPECT_EQ(fli_play("3d.FLI"), FLI_OK);
    EXPECT_FALSE(keys_waiting()) << "the key is read";
    EXPECT_TRUE(untouched());
}

// Every picture, with its colours, that the loop over the file's playable frames can leave on
// the screen.
std::set<std::vector<std::uint8_t>> screens_of(const Bytes& bytes) {
    zelvane::fli::Animation animation;
    std::set<std::vector<std::uint8_t>> screens;
    auto picture = std::make_unique<zelvane::fli::Picture>();
    if (zelvane::fli::Animation::open(bytes, animation) != zelvane::fli::Error::None) return screens;
    if (animation.check(*picture) != zelvane::fli::Error::None) return screens;
    *picture = zelvane::fli::Picture{};
    for (std::size_t i = 0, index = 0; i < 2 * animation.frames().size() + 1; ++i, index = animation.next(index)) {
        const auto& f = animation.frames()[index];
        zelvane::fli::decode_frame(f.chunks, f.chunk_count, *picture);
        std::vector<std::uint8_t> screen(picture->pixels.begin(), picture->pixels.end());
        screen.insert(screen.end(), picture->dac.begin(), picture->dac.end());
        screens.insert(std::move(screen));
    }
    return screens;
}

// Plays the file as 3d.FLI until the loop has been round several times, then presses a key:
// the playback must end with FLI_OK, the key read, and a picture of the file on the screen.
::testing::AssertionResult plays_until_a_key(zelvane::Machine& m, const Bytes& bytes, std::size_t pictures) {
    const std::set<std::vector<std::uint8_t>> screens = screens_of(bytes);
    if (screens.size() != pictures)
        return ::testing::AssertionFailure() << "the file shows " << screens.size() << " pictures, not " << pictures;
    std::atomic<bool> timed_out{false};
    std::thread presser([&] {
        const auto start = m.hardware.video.generation.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m.hardware.video.generation.load() - start < 40) {
            if (std::chrono::steady_clock::now() > deadline) {
                timed_out = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        zelvane::push_key(m, kEnter);
    });
    const auto start = m.hardware.video.generation.load();
    const int result = fli_play("3d.FLI");
    presser.join();
    const auto changes = m.hardware.video.generation.load() - start;
    if (timed_out) return ::testing::AssertionFailure() << "the animation did not go on playing";
    if (result != FLI_OK) return ::testing::AssertionFailure() << "fli_play returned " << result;
    if (m.hardware.keyboard.head != m.hardware.keyboard.tail)
        return ::testing::AssertionFailure() << "the key is not read";
    std::vector<std::uint8_t> shown(m.hardware.video.memory.begin(),
                                    m.hardware.video.memory.begin() + zelvane::fli::kPixels);
    for (const auto& rgb : m.hardware.video.dac)
        shown.insert(shown.end(), rgb.begin(), rgb.end());
    if (!screens.count(shown))
        return ::testing::AssertionFailure() << "the screen and its colours show no picture of the animation";
    if (m.hardware.video.memory[zelvane::fli::kPixels] != 0xA5)
        return ::testing::AssertionFailure() << "wrote past the 320x200 screen";
    if (changes < 40) return ::testing::AssertionFailure() << "only " << changes << " changes of the screen";
    return ::testing::AssertionSuccess();
}

TEST_F(FliPlay, LoopsUntilAKeyThenReadsIt) {
    write("3d.FLI", small_animation());
    paint_sentinel();
    EXPECT_TRUE(plays_until_a_key(m(), small_animation(), 2));
}

// A file cut inside its last frame (here the ring frame and half the second frame are gone)
// plays the frames that are whole, over and over.
TEST_F(FliPlay, FileCutAfterItsFirstFramePlaysWhatIsWhole) {
    Bytes cut = small_animation();
    zelvane::fli::Animation whole;
    ASSERT_EQ(zelvane::fli::Animation::open(cut, whole), zelvane::fli::Error::None);
    const std::size_t second_at =
        static_cast<std::size_t>(whole.frames()[1].chunks.data() - cut.data()) - zelvane::fli::kFrameHeaderBytes;
    cut.resize(second_at + 30);
    write("3d.FLI", cut);
    paint_sentinel();
    EXPECT_TRUE(plays_until_a_key(m(), cut, 1));
}

// Each frame's colours and pixels reach the screen as one change, so the window never shows a
// frame's colours over the last frame's pixels.  At real time, 300 ms a frame, a watcher that
// looks every few milliseconds sees the change count go up by one at a time (once it may see
// two, when the machine kept it from looking for a whole frame).
TEST_F(FliPlay, EachFrameIsOneChangeOfTheScreen) {
    const Bytes to_second = line_delta(0, 1, {line(1, {fill_after(0, 10, 201)})});
    const Bytes back = line_delta(0, 1, {line(1, {fill_after(0, 10, 0)})});
    write("3d.FLI", file(HeaderFields{2, 21}, {frame({colour({full_table()}), striped_picture(0)}),
                                               frame({colour({{9, {{63, 0, 63}}}}), to_second}),
                                               frame({colour({{9, {full_table().colours[9]}}}), back})}));
    m().hardware.time_scale = 1;
    std::vector<std::uint32_t> seen;
    std::thread watcher([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (std::chrono::steady_clock::now() < until) {
            const std::uint32_t g = m().hardware.video.generation.load();
            if (seen.empty() || seen.back() != g) seen.push_back(g);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        push_key(kEnter);
    });
    EXPECT_EQ(fli_play("3d.FLI"), FLI_OK);
    watcher.join();
    ASSERT_GE(seen.size(), 4u) << "fewer than three frames were shown";
    int not_one = 0;
    for (std::size_t i = 1; i < seen.size(); ++i)
        if (seen[i] - seen[i - 1] != 1) ++not_one;
    EXPECT_LE(not_one, 1) << "of " << seen.size() - 1 << " changes seen, " << not_one << " were not one frame";
}

} // namespace
