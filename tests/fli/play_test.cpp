// fli_play and fli_check on a machine made by the test: files refused before the screen is
// touched, a key that was already waiting, and playback that loops until a key arrives.
#include "fli.h"
#include "fli_writer.h"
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
#include <unistd.h>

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
        dir_ = fs::path(::testing::TempDir()) /
               ("fli_play_" + std::to_string(getpid()) + "_" +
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
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
    }

    void push_key(std::uint16_t code) { ASSERT_TRUE(zelvane::push_key(m(), code)); }

    bool keys_waiting() { return m().hardware.keyboard.head != m().hardware.keyboard.tail; }

    // Marks every pixel of video memory and every DAC register so that any write shows.
    void paint_sentinel() {
        m().hardware.video.memory.fill(0xA5);
        for (auto& rgb : m().hardware.video.dac) rgb = {1, 2, 3};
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
    return file(HeaderFields{2, 1}, {frame({table, striped_picture(0)}), frame({colour({{9, {{63, 0, 63}}}}), to_second}),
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

std::ostream& operator<<(std::ostream& os, const Refusal& r) { return os << r.name; }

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
    {"DamagedLaterFrame", "a.fli", file({frame({black()}), frame({black()}), frame({line_delta(100, 101, {})})}),
     "a.fli", 0x13, FLI_DAMAGED},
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

INSTANTIATE_TEST_SUITE_P(Files, FliPlayRefuses, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return info.param.name; });

TEST_F(FliPlay, DirectoryOfThatNameCannotBeRead) {
    fs::create_directory("anim.fli");
    paint_sentinel();
    const int result = fli_play("anim.fli");
    EXPECT_TRUE(result == FLI_CANNOT_OPEN || result == FLI_CANNOT_READ) << result;
    EXPECT_TRUE(untouched());
}

TEST_F(FliPlay, KeyAlreadyWaitingEndsBeforeTheFirstFrame) {
    write("3D.FLI", small_animation()); // DOS names ignore case
    paint_sentinel();
    push_key(kEnter);
    EXPECT_EQ(fli_play("3d.FLI"), FLI_OK);
    EXPECT_FALSE(keys_waiting()) << "the key is read";
    EXPECT_TRUE(untouched());
}

TEST_F(FliPlay, LoopsUntilAKeyThenReadsIt) {
    const Bytes bytes = small_animation();
    write("3d.FLI", bytes);
    paint_sentinel();

    // every picture, with its colours, that the loop can leave on the screen
    zelvane::fli::Animation animation;
    ASSERT_EQ(zelvane::fli::Animation::open(bytes, animation), zelvane::fli::Error::None);
    std::set<std::vector<std::uint8_t>> screens;
    auto picture = std::make_unique<zelvane::fli::Picture>();
    for (std::size_t i = 0, index = 0; i < 6; ++i, index = animation.next(index)) {
        const auto& f = animation.frames()[index];
        zelvane::fli::decode_frame(f.chunks, f.chunk_count, *picture);
        std::vector<std::uint8_t> screen(picture->pixels.begin(), picture->pixels.end());
        screen.insert(screen.end(), picture->dac.begin(), picture->dac.end());
        screens.insert(std::move(screen));
    }
    ASSERT_EQ(screens.size(), 2u);

    // the key comes once the loop has been round several times
    std::atomic<bool> timed_out{false};
    std::thread presser([&] {
        const auto start = m().hardware.video.generation.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m().hardware.video.generation.load() - start < 40) {
            if (std::chrono::steady_clock::now() > deadline) {
                timed_out = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        push_key(kEnter);
    });
    const int result = fli_play("3d.FLI");
    presser.join();
    ASSERT_FALSE(timed_out) << "the animation did not go on playing";
    EXPECT_EQ(result, FLI_OK);
    EXPECT_FALSE(keys_waiting()) << "the key is read";

    const auto& memory = m().hardware.video.memory;
    std::vector<std::uint8_t> shown(memory.begin(), memory.begin() + zelvane::fli::kPixels);
    for (const auto& rgb : m().hardware.video.dac) shown.insert(shown.end(), rgb.begin(), rgb.end());
    EXPECT_TRUE(screens.count(shown)) << "the screen and its colours show no picture of the animation";
    EXPECT_EQ(m().hardware.video.memory[zelvane::fli::kPixels], 0xA5) << "wrote past the 320x200 screen";
}

} // namespace
