// The player's tests' shared ground: the player started under the test driver in a directory of
// the test's own that holds the real program, font and animation and small FLI files written
// here, what its window must show as read from the font file, and the frames an animation holds.
#pragma once
#include "zelvane/test/fli_writer.h"
#include "zelvane/drive.h"
#include "zelvane/fli_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <sys/stat.h>
#include <cstdio>
#include <vector>
#include "zelvane/test/case_name.h"
#include "zelvane/test/session.h"
#include "zelvane/test/temp_dir.h"

extern char** environ;

namespace player {

namespace fs = std::filesystem;
using namespace flitest;
using Clock = std::chrono::steady_clock;

// The window's texts, GB2312.
inline const std::string kTitle =
    "Zelvane\xC8\xFD\xCE\xAC\xB6\xAF\xBB\xAD\xD6\xC6\xD7\xF7\xBD\xCC\xD1\xA7"
    "\xA3\xAD\xA3\xAD\xB6\xAF\xBB\xAD\xB2\xA5\xB7\xC5\xC6\xF7";      // ...三维动画制作教学－－动画播放器
inline const std::string kPlay = "\xBF\xAA\xCA\xBC\xB2\xA5\xB7\xC5"; // 开始播放
inline const std::string kQuit = "\xCD\xCB\xB3\xF6\xB2\xA5\xB7\xC5"; // 退出播放
inline const std::string kLabel = "\xCA\xE4\xC8\xEB.FLI\xCE\xC4\xBC\xFE:"; // 输入.FLI文件:
// What the status bar says about a name that will not play.
inline const std::string kCannotOpen = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\xA3\xBA"; // 无法打开文件：
inline const std::string kNotFli = "\xB2\xBB\xCA\xC7"
                                   "FLI"
                                   "\xB6\xAF\xBB\xAD\xCE\xC4\xBC\xFE\xA3\xBA"; // 不是FLI动画文件：
inline const std::string kDamaged =
    "FLI"
    "\xB6\xAF\xBB\xAD\xCE\xC4\xBC\xFE\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xBA"; // FLI动画文件已损坏：
inline const std::string kNoName = "\xC7\xEB\xCA\xE4\xC8\xEB.FLI\xCE\xC4\xBC\xFE\xC3\xFB"; // 请输入.FLI文件名
inline const std::string kNoMemory = "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3\xA3\xBA";           // 内存不足：

constexpr int kHintX = 20, kHintY = 463; // where the status bar writes
constexpr int kRed = 4;

inline Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Two counted frames and the ring frame: a striped picture with its colours, then a corner
// painted and register 9 changed, then both put back.
inline Bytes tiny_animation() {
    const Bytes to_second = line_delta(0, 1, {line(1, {fill_after(0, 10, 201)})});
    const Bytes back = line_delta(0, 1, {line(1, {fill_after(0, 10, 0)})});
    return file(HeaderFields{2, 1},
                {frame({colour({full_table()}), striped_picture(0)}), frame({colour({{9, {{63, 0, 63}}}}), to_second}),
                 frame({colour({{9, {full_table().colours[9]}}}), back})});
}

// An FLI header for three frames followed by a hole up to `size` bytes.
inline void write_sparse(const fs::path& path, std::uint64_t size) {
    write_file(path, file(HeaderFields{3}, {}));
    if (truncate(path.c_str(), static_cast<off_t>(size)) != 0) ADD_FAILURE() << "cannot make " << path;
}

inline std::uint64_t memory_bytes() {
    return static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// The player's directory: the program, its font and animation from the run directory, and
// the files the cases name.  Made once per test binary.
inline const fs::path& player_dir() {
    static const zelvane::test::RunDir run("animview-player");
    static const fs::path dir = [] {
        const fs::path d = run.path();
        // one case runs the player as nobody, who must be able to enter the directory and to
        // reach what the player runs and reads without passing through the build tree (which may
        // lie under a home that only its owner enters): those are copies, not links into it
        fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
        for (const char* name : {"animview", "hzk16", "3d.FLI"})
            run.place(name, zelvane::test::Placed::Copied);
        write_file(d / "tiny.fli", tiny_animation());
        write_file(d / "notes.fli", {'n', 'o', 't', 'e', 's', '\n'});
        Bytes cut = tiny_animation();
        cut.resize(3000); // the first frame reaches past the end
        write_file(d / "cut.fli", cut);
        fs::create_directory(d / "anim.fli"); // opens, cannot be read
        // written by GIMP, and a file cut inside its third frame
        fs::create_symlink(fs::path(ZELVANE_SOURCE_DIR) / "tests/fli/gimp/box-6.fli", d / "gimp.fli");
        Bytes late = read_file(d / "gimp.fli");
        late.resize(128 + 2280 + 2146 + 1000);
        write_file(d / "late.fli", late);
        // files that would hang or flood a reader
        mkfifo((d / "pipe.fli").c_str(), 0644);
        fs::create_symlink("/dev/zero", d / "zero.fli");
        write_sparse(d / "big.fli", 200ull << 20);
        write_sparse(d / "huge.fli", memory_bytes() + (1ull << 30));
        write_sparse(d / "secret.fli", 4000);
        fs::permissions(d / "secret.fli", fs::perms::none);
        return d;
    }();
    return dir;
}

inline const Bytes& font() {
    static const Bytes bytes = read_file(fs::path(ZELVANE_RUN_DIR) / "hzk16");
    return bytes;
}

struct Point {
    int x, y;
    auto operator<=>(const Point&) const = default;
};

// The pixels that the set bits of a text's two-byte characters cover when it is written with
// its top left at (x, y): glyph records of the font file, 16 pixels a character and 8 a byte.
inline std::vector<Point> glyph_pixels(std::string_view text, int x, int y) {
    std::vector<Point> points;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80 || i + 1 == text.size()) {
            x += 8;
            continue;
        }
        const auto trail = static_cast<unsigned char>(text[++i]);
        const std::size_t record = static_cast<std::size_t>(lead - 0xA1) * 94 + (trail - 0xA1);
        for (int r = 0; r < 16; ++r)
            for (int k = 0; k < 2; ++k)
                for (int bit = 0; bit < 8; ++bit)
                    if (font().at(record * 32 + 2 * r + k) & (0x80 >> bit)) points.push_back({x + 8 * k + bit, y + r});
        x += 16;
    }
    return points;
}

// Every picture, with its colours, that a file's playback can leave on the screen.
inline std::set<Bytes> pictures_of(const Bytes& bytes) {
    zelvane::fli::Animation animation;
    std::set<Bytes> pictures;
    if (zelvane::fli::Animation::open(bytes, animation) != zelvane::fli::Error::None) return pictures;
    auto picture = std::make_unique<zelvane::fli::Picture>();
    if (animation.check(*picture) != zelvane::fli::Error::None) return pictures;
    *picture = zelvane::fli::Picture{};
    std::size_t index = 0;
    for (std::size_t n = 0; n <= animation.frames().size(); ++n, index = animation.next(index)) {
        const auto& f = animation.frames()[index];
        zelvane::fli::decode_frame(f.chunks, f.chunk_count, *picture);
        Bytes shown(picture->pixels.begin(), picture->pixels.end());
        shown.insert(shown.end(), picture->dac.begin(), picture->dac.end());
        pictures.insert(std::move(shown));
    }
    return pictures;
}

class Player : public ::testing::Test {
  protected:
    void SetUp() override {
        session = zelvane::test::start_session(player_dir(), {"animview"});
        ASSERT_TRUE(session);
    }

    ::testing::AssertionResult run(const std::vector<std::string>& steps) {
        return zelvane::test::run_steps(*session, steps);
    }

    // Replaces the field's text: a click inside, the old text deleted, the new one typed, and
    // Enter unless the click on the button is to end the typing.
    ::testing::AssertionResult enter_name(const std::string& name, bool enter = true) {
        if (auto r = run({"click 300 210", "key End"}); !r) return r;
        for (int i = 0; i < 20; ++i)
            if (auto r = run({"key Backspace"}); !r) return r;
        if (!name.empty())
            if (auto r = run({"type " + name}); !r) return r;
        return enter ? run({"key Enter"}) : ::testing::AssertionSuccess();
    }

    int pixel(int x, int y) const {
        return session->machine().hardware.video.memory[static_cast<std::size_t>(y) * zelvane::kScreenWidth + x];
    }

    ::testing::AssertionResult shows(std::string_view text, int x, int y, int colour) const {
        const std::vector<Point> points = glyph_pixels(text, x, y);
        if (points.empty()) return ::testing::AssertionFailure() << "the text has no glyph pixels";
        for (const Point& p : points)
            if (pixel(p.x, p.y) != colour)
                return ::testing::AssertionFailure()
                       << "(" << p.x << ", " << p.y << ") has colour " << pixel(p.x, p.y) << ", not " << colour;
        return ::testing::AssertionSuccess();
    }

    // Waits until the 320x200 screen shows a picture of the file with its colours, and then,
    // many pictures later, shows one again: the animation plays and goes on playing.
    ::testing::AssertionResult plays(const Bytes& bytes) {
        const std::set<Bytes> pictures = pictures_of(bytes);
        if (pictures.empty()) return ::testing::AssertionFailure() << "the fixture is no animation";
        zelvane::Machine& m = session->machine();
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        std::uint32_t first_seen = 0;
        bool seen = false;
        Bytes screen;
        for (;;) {
            if (session->exit_status())
                return ::testing::AssertionFailure() << "the player ended with status " << *session->exit_status()
                                                     << (seen ? " during" : " before") << " the playback";
            if (Clock::now() > deadline)
                return ::testing::AssertionFailure() << (seen ? "the playback stopped" : "no picture of the file")
                                                     << "; mode " << int{m.hardware.video.mode};
            const std::uint32_t generation = m.hardware.video.generation.load();
            screen.assign(m.hardware.video.memory.begin(), m.hardware.video.memory.begin() + zelvane::fli::kPixels);
            for (const auto& rgb : m.hardware.video.dac)
                screen.insert(screen.end(), rgb.begin(), rgb.end());
            if (m.hardware.video.mode == 0x13 && pictures.count(screen)) {
                if (!seen) {
                    seen = true;
                    first_seen = generation;
                } else if (generation - first_seen > 4 * pictures.size()) {
                    return ::testing::AssertionSuccess();
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // After a refusal the window is still the player's, and a good name then plays and a key
    // ends it: the end of every refused name's case.
    void window_stays_and_a_good_name_plays() {
        EXPECT_EQ(pixel(400, 12), 1) << "the title bar is gone";
        EXPECT_EQ(pixel(221, 151), 15) << "the play button is gone";
        ASSERT_TRUE(enter_name("tiny.fli"));
        ASSERT_TRUE(run({"click 300 160"}));
        ASSERT_TRUE(plays(tiny_animation()));
        EXPECT_TRUE(run({"key Enter", "exit 0"}));
    }

    std::unique_ptr<zelvane::drive::Session> session;
};

} // namespace player
