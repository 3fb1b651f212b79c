// The player as a learner meets it, started under the test driver in a directory of the test's
// own that holds the real program, font and animation and small FLI files written here: the
// window checked against the font file, the hints, playback of the name in the field, the
// names it refuses while the window stays, the quit button, and the journeys' session scripts.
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

namespace {

namespace fs = std::filesystem;
using namespace flitest;
using Clock = std::chrono::steady_clock;

// The window's texts, GB2312.
const std::string kTitle =
    "Zelvane\xC8\xFD\xCE\xAC\xB6\xAF\xBB\xAD\xD6\xC6\xD7\xF7\xBD\xCC\xD1\xA7"
    "\xA3\xAD\xA3\xAD\xB6\xAF\xBB\xAD\xB2\xA5\xB7\xC5\xC6\xF7";     // ...三维动画制作教学－－动画播放器
const std::string kPlay = "\xBF\xAA\xCA\xBC\xB2\xA5\xB7\xC5";       // 开始播放
const std::string kQuit = "\xCD\xCB\xB3\xF6\xB2\xA5\xB7\xC5";       // 退出播放
const std::string kLabel = "\xCA\xE4\xC8\xEB.FLI\xCE\xC4\xBC\xFE:"; // 输入.FLI文件:
// What the status bar says about a name that will not play.
const std::string kCannotOpen = "\xCE\xC4\xBC\xFE\xB4\xF2\xB2\xBB\xBF\xAA\xA3\xBA"; // 文件打不开：
const std::string kNotFli = "\xB2\xBB\xCA\xC7"
                            "FLI"
                            "\xB6\xAF\xBB\xAD\xCE\xC4\xBC\xFE\xA3\xBA"; // 不是FLI动画文件：
const std::string kDamaged = "FLI"
                             "\xB6\xAF\xBB\xAD\xCE\xC4\xBC\xFE\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xBA"; // FLI动画文件已损坏：
const std::string kNoName = "\xC7\xEB\xCA\xE4\xC8\xEB.FLI\xCE\xC4\xBC\xFE\xC3\xFB"; // 请输入.FLI文件名
const std::string kNoMemory = "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3\xA3\xBA";           // 内存不足：

constexpr int kHintX = 20, kHintY = 463; // where the status bar writes
constexpr int kRed = 4;

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Two counted frames and the ring frame: a striped picture with its colours, then a corner
// painted and register 9 changed, then both put back.
Bytes tiny_animation() {
    const Bytes to_second = line_delta(0, 1, {line(1, {fill_after(0, 10, 201)})});
    const Bytes back = line_delta(0, 1, {line(1, {fill_after(0, 10, 0)})});
    return file(HeaderFields{2, 1},
                {frame({colour({full_table()}), striped_picture(0)}), frame({colour({{9, {{63, 0, 63}}}}), to_second}),
                 frame({colour({{9, {full_table().colours[9]}}}), back})});
}

// An FLI header for three frames followed by a hole up to `size` bytes.
void write_sparse(const fs::path& path, std::uint64_t size) {
    write_file(path, file(HeaderFields{3}, {}));
    if (truncate(path.c_str(), static_cast<off_t>(size)) != 0) ADD_FAILURE() << "cannot make " << path;
}

std::uint64_t memory_bytes() {
    return static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// The player's directory: the program, its font and animation from the run directory, and
// the files the cases name.  Made once per test binary.
const fs::path& player_dir() {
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

const Bytes& font() {
    static const Bytes bytes = read_file(fs::path(ZELVANE_RUN_DIR) / "hzk16");
    return bytes;
}

struct Point {
    int x, y;
    auto operator<=>(const Point&) const = default;
};

// The pixels that the set bits of a text's two-byte characters cover when it is written with
// its top left at (x, y): glyph records of the font file, 16 pixels a character and 8 a byte.
std::vector<Point> glyph_pixels(std::string_view text, int x, int y) {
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
std::set<Bytes> pictures_of(const Bytes& bytes) {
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

    std::unique_ptr<zelvane::drive::Session> session;
};

struct Probe {
    const char* what;
    int x, y, colour;
};

// The frame, title bar, close box, buttons, field and status bar where the layout puts them.
constexpr Probe kWindowProbes[] = {
    {"frame: light inner top-left edge", 1, 1, 15},
    {"frame: dark inner right edge", 638, 300, 8},
    {"frame: black outer right edge", 639, 300, 0},
    {"window face", 100, 100, 7},
    {"title bar top left", 4, 4, 1},
    {"title bar bottom right", 635, 20, 1},
    {"below the title bar", 100, 21, 7},
    {"close box: light top edge", 622, 6, 15},
    {"close box: black bottom-right", 634, 18, 0},
    {"close box: cross", 627, 11, 0},
    {"close box: face beside the cross", 627, 8, 7},
    {"play button: light edge", 221, 151, 15},
    {"play button: black corner", 449, 179, 0},
    {"play button: dark inner edge", 448, 178, 8},
    {"play button: face", 230, 165, 7},
    {"right of the play button", 450, 165, 7},
    {"quit button: light edge", 221, 231, 15},
    {"quit button: black corner", 449, 259, 0},
    {"quit button: dark inner edge", 448, 258, 8},
    {"field: border top left", 270, 200, 0},
    {"field: border bottom right", 440, 221, 0},
    {"field: white inside", 439, 220, 15},
    {"field: white after the text", 330, 210, 15},
    {"right of the field", 441, 210, 7},
    {"status bar: black top line", 600, 459, 0},
    {"status bar: white line", 600, 460, 15},
    {"status bar: face", 600, 470, 7},
    {"status bar: black bottom line", 600, 479, 0},
};

struct Text {
    const char* what;
    std::string text;
    int x, y, colour;
};

const Text kWindowTexts[] = {
    {"title", kTitle, 6, 3, 15},
    {"play caption", kPlay, 301, 155, 0},
    {"quit caption", kQuit, 301, 235, 0},
    {"field label", kLabel, 150, 205, 0},
};

TEST_F(Player, WindowIsLaidOutAsDesigned) {
    ASSERT_TRUE(run({"idle", "mode 12"}));
    for (const Probe& p : kWindowProbes)
        EXPECT_EQ(pixel(p.x, p.y), p.colour) << p.what << " at (" << p.x << ", " << p.y << ")";
    for (const Text& t : kWindowTexts)
        EXPECT_TRUE(shows(t.text, t.x, t.y, t.colour)) << t.what;
    // the default name in the 8x8 font: black on the field's white, from X + 3
    bool inked = false;
    for (int y = 200; y < 208; ++y)
        for (int x = 273; x < 273 + 6 * 8; ++x)
            inked = inked || pixel(x, y) == 0;
    EXPECT_TRUE(inked) << "no text in the field";
    EXPECT_TRUE(run({"rgb 100 100 C6C6C6"})) << "the window's grey is lighter than the card's";
}

TEST_F(Player, HintOfTheButtonUnderThePointerIsInTheStatusBar) {
    ASSERT_TRUE(run({"idle", "move 300 160", "idle"}));
    EXPECT_TRUE(shows(kPlay + ".FLI", kHintX, kHintY, kRed));
    ASSERT_TRUE(run({"move 300 240", "idle"}));
    EXPECT_TRUE(shows(kQuit + ".FLI", kHintX, kHintY, kRed));
    const std::vector<Point> quit = glyph_pixels(kQuit, kHintX, kHintY);
    for (const Point& p : glyph_pixels(kPlay, kHintX, kHintY)) {
        if (std::find(quit.begin(), quit.end(), p) != quit.end()) continue;
        ASSERT_EQ(pixel(p.x, p.y), 7) << "the earlier hint is not cleared at (" << p.x << ", " << p.y << ")";
    }
}

struct Playback {
    const char* name;
    std::vector<std::string> before; // steps before the click on the play button
    std::string name_typed;          // entered into the field when not empty
    bool enter;                      // the typing ends with Enter (else with the click)
    const char* file;                // what plays
};

std::ostream& operator<<(std::ostream& os, const Playback& p) {
    return os << p.name;
}

const Playback kPlaybacks[] = {
    {"DefaultNameIsTheLessonAnimation", {}, "", true, "3d.FLI"},
    {"TypedNameEndedByEnter", {}, "tiny.fli", true, "tiny.fli"},
    {"TypedNameEndedByTheClick", {}, "tiny.fli", false, "tiny.fli"},
    {"NameInOtherLettersCase", {}, "TINY.FLI", true, "tiny.fli"},
    {"WrittenByGimp", {}, "gimp.fli", true, "gimp.fli"},
    {"CutAfterItsFirstFramesPlaysTheWholeOnes", {}, "late.fli", true, "late.fli"},
    // keys typed while the field is not active wait in the keyboard buffer
    {"KeysTypedEarlierDoNotEndIt", {"type qx"}, "", true, "3d.FLI"},
};

class PlayerPlays : public Player, public ::testing::WithParamInterface<Playback> {};

TEST_P(PlayerPlays, UntilAKeyThenEndsWithStatusZero) {
    const Playback& p = GetParam();
    ASSERT_TRUE(run({"idle"}));
    ASSERT_TRUE(run(p.before));
    if (!p.name_typed.empty()) {
        ASSERT_TRUE(enter_name(p.name_typed, p.enter));
    }
    ASSERT_TRUE(run({"click 300 160"}));
    ASSERT_TRUE(plays(read_file(player_dir() / p.file)));
    EXPECT_TRUE(run({"running animview", "key Esc", "exit 0", "mode 03"}));
}

INSTANTIATE_TEST_SUITE_P(Names, PlayerPlays, ::testing::ValuesIn(kPlaybacks), zelvane::test::case_name);

struct Refusal {
    const char* name;
    std::string typed;
    std::string message; // in the status bar, in red
};

std::ostream& operator<<(std::ostream& os, const Refusal& r) {
    return os << r.name;
}

const Refusal kRefusals[] = {
    {"MissingFile", "nofile.fli", kCannotOpen + "nofile.fli"},
    {"EmptyField", "", kNoName},
    {"TextFile", "notes.fli", kNotFli + "notes.fli"},
    {"CutShortAnimation", "cut.fli", kDamaged + "cut.fli"},
    {"DirectoryOfThatName", "anim.fli", kCannotOpen + "anim.fli"},
};

class PlayerRefuses : public Player, public ::testing::WithParamInterface<Refusal> {};

// The name is told in the status bar, the screen stays in its mode with the window on it, and
// the window goes on working: a good name then plays.
TEST_P(PlayerRefuses, NameInTheStatusBarAndTheWindowStays) {
    const Refusal& r = GetParam();
    ASSERT_TRUE(run({"idle"}));
    ASSERT_TRUE(enter_name(r.typed));
    ASSERT_TRUE(run({"click 300 160", "idle", "mode 12", "running animview"}));
    EXPECT_TRUE(shows(r.message, kHintX, kHintY, kRed));
    EXPECT_EQ(pixel(400, 12), 1) << "the title bar is gone";
    EXPECT_EQ(pixel(221, 151), 15) << "the play button is gone";

    ASSERT_TRUE(enter_name("tiny.fli"));
    ASSERT_TRUE(run({"click 300 160"}));
    ASSERT_TRUE(plays(tiny_animation()));
    EXPECT_TRUE(run({"key Enter", "exit 0"}));
}

INSTANTIATE_TEST_SUITE_P(Names, PlayerRefuses, ::testing::ValuesIn(kRefusals), zelvane::test::case_name);

struct OutsideFile {
    const char* name;
    std::string typed;
    std::string message;
    bool as_nobody; // permissions do not stop root, so the player runs as nobody
};

std::ostream& operator<<(std::ostream& os, const OutsideFile& f) {
    return os << f.name;
}

const OutsideFile kOutsideFiles[] = {
    {"Fifo", "pipe.fli", kCannotOpen + "pipe.fli", false},
    {"Directory", "anim.fli", kCannotOpen + "anim.fli", false},
    {"EndlessDevice", "zero.fli", kCannotOpen + "zero.fli", false},
    {"SparseFile200Mb", "big.fli", kDamaged + "big.fli", false},
    {"LargerThanTheMachinesMemory", "huge.fli", kNoMemory + "huge.fli", false},
    {"NoReadPermission", "secret.fli", kCannotOpen + "secret.fli", true},
};

class PlayerOutsideFiles : public Player, public ::testing::WithParamInterface<OutsideFile> {
  protected:
    void SetUp() override {
        zelvane::drive::Options options;
        options.dir = player_dir().string();
        options.forward_output = false;
        std::vector<std::string> command{"animview"};
        if (GetParam().as_nobody && geteuid() == 0)
            command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "./animview"};
        std::string error;
        session = zelvane::drive::Session::start(options, command, &error);
        ASSERT_TRUE(session) << error;
    }
};

// Each is told in the status bar at once (the time is printed, not held to a figure: a loaded
// machine may take longer), the window stays and the player is still there to play a file.
TEST_P(PlayerOutsideFiles, ToldAtOnceAndTheWindowStays) {
    const OutsideFile& f = GetParam();
    ASSERT_TRUE(run({"idle"}));
    ASSERT_TRUE(enter_name(f.typed));
    const auto start = Clock::now();
    ASSERT_TRUE(run({"click 300 160"}));
    const auto deadline = start + std::chrono::seconds(10);
    while (!shows(f.message, kHintX, kHintY, kRed) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%s: the status bar told it %.1f ms after the click\n", f.name, took);
    EXPECT_TRUE(shows(f.message, kHintX, kHintY, kRed));
    ASSERT_TRUE(run({"idle", "mode 12"}));
    EXPECT_EQ(pixel(400, 12), 1) << "the title bar is gone";
    EXPECT_EQ(pixel(221, 151), 15) << "the play button is gone";
    ASSERT_TRUE(enter_name("tiny.fli"));
    ASSERT_TRUE(run({"click 300 160"}));
    ASSERT_TRUE(plays(tiny_animation()));
    EXPECT_TRUE(run({"key Enter", "exit 0"}));
}

INSTANTIATE_TEST_SUITE_P(Names, PlayerOutsideFiles, ::testing::ValuesIn(kOutsideFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The name typed and the click on 开始播放 come so close together that the field has not read the
// last keys yet when the click lands (a quick hand, a busy machine): they are still the name's.
struct TypedThenClicked {
    const char* name;
    std::vector<std::string> click;
};

std::ostream& operator<<(std::ostream& os, const TypedThenClicked& c) {
    return os << c.name;
}

const TypedThenClicked kTypedThenClicked[] = {
    {"Tapped", {"tap 300 160"}},
    {"Held", {"move 300 160", "press", "idle", "release"}},
};

class PlayerTypedThenClicked : public Player, public ::testing::WithParamInterface<TypedThenClicked> {};

TEST_P(PlayerTypedThenClicked, PlaysTheWholeName) {
    ASSERT_TRUE(run({"idle"}));
    ASSERT_TRUE(enter_name("", false)); // the field active and empty
    ASSERT_TRUE(run({"idle"}));
    zelvane::Machine& m = session->machine();
    for (const char c : std::string("tiny.fli"))
        ASSERT_TRUE(zelvane::push_key(m, *zelvane::drive::character_key(c)));
    ASSERT_TRUE(run(GetParam().click));
    ASSERT_TRUE(plays(tiny_animation()));
    EXPECT_TRUE(run({"key Esc", "exit 0"}));
}

INSTANTIATE_TEST_SUITE_P(Names, PlayerTypedThenClicked, ::testing::ValuesIn(kTypedThenClicked),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Player, QuitButtonEndsWithStatusZero) {
    EXPECT_TRUE(run({"idle", "click 300 240", "exit 0", "mode 03"}));
}

// How the buttons take a click: held down as a person holds it, clicked (each half seen by a
// look of its own), or tapped (press and release both before the player looks).
enum class Clicked { Plays, Quits, Stays };

struct ButtonClick {
    const char* name;
    std::vector<std::string> steps;
    Clicked outcome;
};

std::ostream& operator<<(std::ostream& os, const ButtonClick& c) {
    return os << c.name;
}

const ButtonClick kButtonClicks[] = {
    {"TapOnPlay", {"tap 300 160"}, Clicked::Plays},
    {"ClickOnPlay", {"click 300 160"}, Clicked::Plays},
    {"HeldOnPlay", {"move 300 160", "press", "idle", "release"}, Clicked::Plays},
    {"TapOnQuit", {"tap 300 240"}, Clicked::Quits},
    {"ClickOnQuit", {"click 300 240"}, Clicked::Quits},
    {"HeldOnQuit", {"move 300 240", "press", "idle", "release"}, Clicked::Quits},
    {"TapBesideTheButtons", {"tap 100 100"}, Clicked::Stays},
    {"TapOnTheFieldThenPointerOntoPlay", {"tap 300 210", "move 300 160", "idle"}, Clicked::Stays},
    {"PressedOnPlayReleasedBeside",
     {"move 300 160", "press", "idle", "move 100 100", "idle", "release"},
     Clicked::Stays},
};

class PlayerButtons : public Player, public ::testing::WithParamInterface<ButtonClick> {};

TEST_P(PlayerButtons, ActOnAClickHowEverQuickWhosePressAndReleaseAreInside) {
    const ButtonClick& c = GetParam();
    ASSERT_TRUE(run({"idle"}));
    ASSERT_TRUE(run(c.steps));
    switch (c.outcome) {
    case Clicked::Plays:
        // the key waits for a picture: the player forgets the keys typed before its playback
        // begins, and a key sent the moment the mode changes can be one of them
        ASSERT_TRUE(plays(read_file(player_dir() / "3d.FLI")));
        EXPECT_TRUE(run({"key Esc", "exit 0", "mode 03"}));
        break;
    case Clicked::Quits:
        EXPECT_TRUE(run({"exit 0", "mode 03"}));
        break;
    case Clicked::Stays:
        EXPECT_TRUE(run({"idle", "mode 12", "running animview"}));
        EXPECT_TRUE(run({"tap 300 240", "exit 0"})) << "the window still takes a click";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Clicks, PlayerButtons, ::testing::ValuesIn(kButtonClicks),
                         [](const auto& info) { return std::string(info.param.name); });

// The journeys' session scripts, run by zelvane-drive in the run directory as a person would.
std::vector<std::string> session_scripts() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(SESSIONS_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("animview_") && name.ends_with(".steps")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class PlayerSession : public ::testing::TestWithParam<std::string> {};

TEST_P(PlayerSession, EveryStepHolds) {
    const fs::path log = fs::path(::testing::TempDir()) / ("animview_session_" + std::to_string(getpid()) + ".log");
    std::vector<std::string> words{
        PLAYER_DRIVE, "-C", ZELVANE_RUN_DIR, "-s", std::string(SESSIONS_DIR) + "/" + GetParam(), "--", "animview"};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    std::ostringstream said;
    said << std::ifstream(log).rdbuf();
    fs::remove(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said.str();
}

INSTANTIATE_TEST_SUITE_P(Scripts, PlayerSession, ::testing::ValuesIn(session_scripts()), [](const auto& info) {
    std::string name = info.param.substr(0, info.param.size() - 6);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

} // namespace
