// The exercise end to end: the real program with its data in a run directory of each test's
// own, driven through the headless machine as a learner would use it.  Stand-ins for the player
// and the sound-effect program note what they were asked to do; the music library's call log
// goes to the same file, so one log shows music, sounds and the player in their order.
#include "graphics.h"
#include "mouse.h"
#include "zelvane/drive.h"
#include "zelvane/input.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>
#include "zelvane/test/case_name.h"
#include "zelvane/test/pictures.h"
#include "zelvane/test/session.h"
#include "zelvane/test/temp_dir.h"

// The exercise's drawing steps, called directly by the in-process tests.
void drawbox();

namespace fs = std::filesystem;
using zelvane::drive::Options;
using zelvane::drive::Session;
using zelvane::drive::StepResult;

namespace {

constexpr int kWidth = 640;

// The drawing area: the work window's client area, to which the pointer is held while drawing.
constexpr int kLeft = 30, kRight = 290, kTop = 200, kBottom = 420;

struct Point {
    int x, y;
};

struct Rect {
    int left, top, right, bottom;
    bool contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
};

constexpr Rect kArea{kLeft, kTop, kRight, kBottom};
// The caption lines' rows in the hint window, with a margin round the longest line.
constexpr Rect kCaptionRows{310, 82, 597, 127};

std::string str(Point p) {
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

Point clamped(Point p) {
    return {std::clamp(p.x, kLeft, kRight), std::clamp(p.y, kTop, kBottom)};
}

// The outline of the rectangle with corners a and b, in either order.
bool on_outline(Point a, Point b, int x, int y) {
    const Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (!r.contains(x, y)) return false;
    return x == r.left || x == r.right || y == r.top || y == r.bottom;
}

// The crosshair's two lines through c; c itself is drawn twice in XOR and keeps its colour.
bool on_crosshair(Point c, int x, int y) {
    return (x == c.x) != (y == c.y);
}

// GB2312 bytes of a UTF-8 text: the test's own reading of what the screen must say.
std::string gb2312(const std::string& utf8) {
    iconv_t cd = iconv_open("GB2312", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string in = utf8, out(utf8.size() * 2 + 4, '\0');
    char* inp = in.data();
    char* outp = out.data();
    std::size_t inleft = in.size(), outleft = out.size();
    const std::size_t done = iconv(cd, &inp, &inleft, &outp, &outleft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1)) return {};
    out.resize(out.size() - outleft);
    return out;
}

struct CaptionText {
    const char* upper; // at y 85
    const char* lower; // at y 105
};

constexpr CaptionText kCaptions[] = {
    {"嘿，伙计！", "既然你已经迫不及待地"},
    {"想试一下身手，那么别怕，", "在这儿试试吧。"},
    {"不过，这儿只是给你小试", "牛刀，真要出徒，还得"},
    {"经常尝试使用３ＤＳ，", "才会真正学以致用。"},
    {"现在，我们来试一试长方体。", "假设我们已经选择完ＢＯＸ，"},
    {"先用鼠标定位，随便画一个框。", "由于现在是在ＴＯＰ区中"},
    {"进行三维设计，那么，", "这个框就是长方体的俯视图。"},
    {"然后定好长方体的厚度，", "用鼠标定位画一条线。"},
    {"这时，ＵＳＥＲ区中就会出现", "刚才所画的三维造型的立体图。"},
    {"怎么样，简单吧？其实，只要循序", "渐进，再复杂的三维造型也会从"},
    {"你天才的手中制作出来。别犹豫，", "快到３Ｄ的世界中来吧！"},
    {"现在，咱们来调用一个动画播放", "器来播放做好的．ＦＬＩ文件。"},
};

// A screen of expected colours built from the font file: what the text routine paints.
class Expected {
  public:
    Expected(const fs::path& font, int background) : pixels_(kWidth * 480, background) {
        std::ifstream in(font, std::ios::binary);
        font_.assign(std::istreambuf_iterator<char>(in), {});
    }
    void text(int x, int y, const std::string& gb, int colour) {
        for (std::size_t i = 0; i + 1 < gb.size(); i += 2, x += 17) {
            const auto b0 = static_cast<unsigned char>(gb[i]), b1 = static_cast<unsigned char>(gb[i + 1]);
            const std::size_t at = ((b0 - 0xA1) * 94u + (b1 - 0xA1)) * 32u;
            if (at + 32 > font_.size()) continue;
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 16; ++c)
                    if (static_cast<unsigned char>(font_[at + 2 * r + c / 8]) & (0x80 >> (c % 8)))
                        pixels_[(y + r) * kWidth + x + c] = colour;
        }
    }
    int operator()(int x, int y) const { return pixels_[y * kWidth + x]; }
    bool font_read() const { return font_.size() > 32 * 94 * 10; }

  private:
    std::vector<int> pixels_;
    std::string font_;
};

using Picture = std::function<int(int x, int y)>;

// Every pixel of the rectangle against the picture; the first few differences are named.
testing::AssertionResult shows(const Session& s, Rect r, const Picture& want) {
    const auto& memory = s.machine().hardware.video.memory;
    int bad = 0;
    std::ostringstream seen;
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) {
            const int got = memory[static_cast<std::size_t>(y) * kWidth + x], expected = want(x, y);
            if (got == expected) continue;
            if (bad++ < 6) seen << " (" << x << ", " << y << ") is " << got << " not " << expected << ";";
        }
    if (bad == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << bad << " pixels differ:" << seen.str();
}

int pixel(const Session& s, int x, int y) {
    return s.machine().hardware.video.memory[static_cast<std::size_t>(y) * kWidth + x];
}

std::vector<std::uint8_t> screen(const Session& s) {
    const auto& memory = s.machine().hardware.video.memory;
    return {memory.begin(), memory.begin() + kWidth * 480};
}

// Pixels that changed between two screens outside the given rectangles.
testing::AssertionResult unchanged_outside(const std::vector<std::uint8_t>& before,
                                           const std::vector<std::uint8_t>& after,
                                           std::initializer_list<Rect> allowed) {
    int bad = 0;
    std::ostringstream seen;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto inside = [&](const Rect& r) { return r.contains(x, y); };
            if (std::any_of(allowed.begin(), allowed.end(), inside)) continue;
            const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
            if (before[i] == after[i]) continue;
            if (bad++ < 6) seen << " (" << x << ", " << y << ") " << int(before[i]) << " -> " << int(after[i]) << ";";
        }
    if (bad == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << bad << " pixels changed:" << seen.str();
}

testing::AssertionResult steps(Session& s, const std::vector<std::string>& list) {
    return zelvane::test::run_steps(s, list);
}

// A click at a wait, away from the exit button, and the next screen settled.
const std::vector<std::string> kAdvance{"click 400 300", "idle"};

std::vector<std::string> repeat(const std::vector<std::string>& what, int times) {
    std::vector<std::string> out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), what.begin(), what.end());
    return out;
}

// A left-button drag as a hand makes it: hover at the start, press, move through the path with
// the program catching up after each move, release.
std::vector<std::string> drag(Point from, std::initializer_list<Point> path) {
    std::vector<std::string> out{"move " + str(from), "idle", "press", "idle"};
    for (Point p : path) {
        out.push_back("move " + str(p));
        out.push_back("idle");
    }
    out.push_back("release");
    out.push_back("idle");
    return out;
}

// A run directory with the real program and data, the stand-ins, and an empty event log.
class Handson : public testing::Test {
  protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::path(HANDSON_RUNS) / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        using zelvane::test::Placed;
        for (const char* file : {"handson", "hzk16", "exit.tdn", "at.dat", "top.dat", "tu2.dat", "33dd.dat"})
            zelvane::test::place_file(fs::path(ZELVANE_RUN_DIR) / file, dir_, file, Placed::Linked);
        for (const char* fake : {"animview", "s"})
            zelvane::test::place_file(fs::path(HANDSON_FAKES) / fake, dir_, fake, Placed::Linked);
        events_ = dir_ / "events.log";
        setenv("HANDSON_EVENTS", events_.c_str(), 1);
        setenv("ZELVANE_MUSIC_LOG", events_.c_str(), 1);
    }

    void TearDown() override {
        unsetenv("HANDSON_EVENTS");
        unsetenv("ZELVANE_MUSIC_LOG");
    }

    // Plain pictures in place of the real ones, so that what the drawing leaves is unambiguous:
    // the TOP view all light grey like the window round it, the side picture cyan, the result
    // yellow.
    void plain_pictures() {
        write_pcx("top.dat", 256, 220, 7);
        write_pcx("tu2.dat", 128, 230, 3);
        write_pcx("33dd.dat", 256, 220, 14);
    }

    // A 16-colour PCX of one colour: four bit planes, plane 0 first, each row run-length coded.
    void write_pcx(const char* name, int width, int height, int colour) {
        fs::remove(dir_ / name);
        const zelvane::test::Bytes bytes = zelvane::test::pcx_block(width, height, colour);
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::unique_ptr<Session> start(std::vector<std::string> args, bool vga = true) {
        Options options;
        options.vga = vga;
        args.insert(args.begin(), "handson");
        return zelvane::test::start_session(dir_, args, options);
    }

    std::vector<std::string> events() const {
        std::vector<std::string> lines;
        std::ifstream in(events_);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    Expected captions(int n) const {
        Expected e(dir_ / "hzk16", 7);
        e.text(320, 85, gb2312(kCaptions[n - 1].upper), 5);
        e.text(320, 105, gb2312(kCaptions[n - 1].lower), 5);
        return e;
    }

    // The hint window shows caption n and nothing of any other.
    testing::AssertionResult shows_caption(const Session& s, int n) const {
        const Expected e = captions(n);
        if (!e.font_read()) return testing::AssertionFailure() << "no font in " << dir_;
        return shows(s, kCaptionRows, std::cref(e)) << " (caption " << n << ")";
    }

    fs::path dir_, events_;
};

const std::vector<std::string> kMusicStarts{"initsound", "readsong at.dat 0", "playsong -1"};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Refusals and start-up failures: a fixed message, a status, nothing drawn and no music.

struct Refusal {
    const char* name;
    std::vector<std::string> args;
    bool vga;
    bool font;
    const char* said;
    int status;
    friend std::ostream& operator<<(std::ostream& os, const Refusal& c) { return os << c.name; }
};

class HandsonRefuses : public Handson, public testing::WithParamInterface<Refusal> {};

TEST_P(HandsonRefuses, WithItsMessageAndStatus) {
    const Refusal& c = GetParam();
    if (!c.font) fs::remove(dir_ / "hzk16");
    auto s = start(c.args, c.vga);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->run("exit " + std::to_string(c.status)));
    EXPECT_EQ(s->output(), c.said);
    EXPECT_EQ(s->machine().hardware.video.mode, 0x03);
    EXPECT_TRUE(events().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandsonRefuses,
    testing::Values(Refusal{"NoArguments", {}, true, true, "This program should run under TUTORIX.", 1},
                    Refusal{"TokenInMixedCase", {"-Wmz"}, true, true, "This program should run under TUTORIX.", 1},
                    Refusal{"TokenWithoutDash", {"wmz"}, true, true, "This program should run under TUTORIX.", 1},
                    Refusal{"SoundFlagAlone", {"-ns"}, true, true, "This program should run under TUTORIX.", 1},
                    Refusal{"NoVgaCard",
                            {"-wmz"},
                            false,
                            true,
                            "Graphics error:Graphics hardware not detected\nCheck your VGA card.\n",
                            1},
                    Refusal{"NoFontFile", {"-wmz"}, true, false, "Error:can't open chinese font!", 0}),
    zelvane::test::case_name);

// ---------------------------------------------------------------------------------------------
// The first screen.

TEST_F(Handson, FirstScreenShowsWindowsPicturesExitButtonAndFirstCaption) {
    plain_pictures();
    auto s = start({"-wmz"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(*s, {"idle", "mode 12"}));

    EXPECT_EQ(pixel(*s, 0, 0), 5); // the background shows round the title window
    EXPECT_EQ(pixel(*s, 639, 479), 5);
    EXPECT_EQ(pixel(*s, 200, 10), 1);  // title window's title bar
    EXPECT_EQ(pixel(*s, 250, 190), 1); // work window's title bar
    EXPECT_EQ(pixel(*s, 450, 70), 1);  // hint window's title bar
    // the side picture's corners, and the title window's face just outside them
    EXPECT_EQ(pixel(*s, 400, 140), 3);
    EXPECT_EQ(pixel(*s, 527, 369), 3);
    EXPECT_EQ(pixel(*s, 399, 200), 7);
    EXPECT_EQ(pixel(*s, 528, 369), 7);
    EXPECT_EQ(pixel(*s, 400, 370), 7);
    EXPECT_TRUE(shows(*s, kArea, [](int, int) { return 7; })); // the TOP view, nothing drawn on it yet
    EXPECT_TRUE(shows_caption(*s, 1));

    // The exit button: its label over the face, and an icon in its place.
    Expected label(dir_ / "hzk16", 7);
    label.text(546, 427, gb2312("退　出"), 0);
    EXPECT_TRUE(shows(*s, Rect{544, 426, 596, 443}, std::cref(label)));
    int icon_pixels = 0;
    for (int y = 386; y <= 422; ++y)
        for (int x = 553; x <= 588; ++x)
            icon_pixels += pixel(*s, x, y) != 7;
    EXPECT_GT(icon_pixels, 100);

    // The pointer shows at the wait and may go anywhere.
    EXPECT_GE(s->machine().hardware.mouse.visible, 0);
    ASSERT_TRUE(steps(*s, {"move 639 479"}));
    EXPECT_EQ(s->machine().hardware.mouse.x, 639);
    EXPECT_EQ(events(), kMusicStarts);
}

// ---------------------------------------------------------------------------------------------
// The whole lesson, with the real pictures, each caption checked where the learner sees it.

struct LessonRun {
    const char* name;
    std::vector<std::string> args;
    bool sound;
    friend std::ostream& operator<<(std::ostream& os, const LessonRun& c) { return os << c.name; }
};

class HandsonLesson : public Handson, public testing::WithParamInterface<LessonRun> {};

TEST_P(HandsonLesson, RunsThroughToThePlayer) {
    const LessonRun& c = GetParam();
    auto s = start(c.args);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->run("idle"));
    for (int n = 1; n <= 7; ++n) {
        EXPECT_TRUE(shows_caption(*s, n));
        ASSERT_TRUE(steps(*s, kAdvance));
    }
    ASSERT_TRUE(steps(*s, drag({100, 250}, {{150, 300}, {200, 330}})));
    EXPECT_TRUE(shows_caption(*s, 8)); // while the thickness line is drawn
    ASSERT_TRUE(steps(*s, drag({250, 260}, {{250, 330}})));
    for (int n = 10; n <= 12; ++n) {
        EXPECT_TRUE(shows_caption(*s, n));
        ASSERT_TRUE(steps(*s, kAdvance));
    }
    ASSERT_TRUE(s->run("exit 0"));

    EXPECT_NE(s->output().find("animview ran\n"), std::string::npos);
    EXPECT_EQ(s->output().find("s wrote this"), std::string::npos);
    // after the player has returned nothing is drawn over its screen
    EXPECT_TRUE(shows(*s, Rect{0, 0, 639, 479}, [](int, int) { return 2; }));

    const std::vector<std::string> player{"animview args=0 mode=12"};
    const std::vector<std::string> sounds =
        joined({kMusicStarts, repeat({"s kyrl.dat"}, 10), {"stopsong", "quitsound"}, player});
    EXPECT_EQ(events(), c.sound ? sounds : player);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandsonLesson,
                         testing::Values(LessonRun{"SoundOn", {"-wmz"}, true},
                                         LessonRun{"SoundOff", {"-wmz", "-ns"}, false},
                                         LessonRun{"SoundOffInCapitals", {"-WMZ", "-NS"}, false},
                                         LessonRun{"OtherSecondArgumentKeepsSound", {"-wmz", "-s"}, true},
                                         LessonRun{"SoundOffWithMoreArguments", {"-wmz", "-ns", "x"}, false}),
                         zelvane::test::case_name);

// ---------------------------------------------------------------------------------------------
// The box step, on a plain TOP view: what the drag shows and what it leaves.

struct BoxDrag {
    const char* name;
    Point press;
    std::vector<Point> path; // the last point is where the button comes up
    friend std::ostream& operator<<(std::ostream& os, const BoxDrag& c) { return os << c.name; }
};

class HandsonBox : public Handson, public testing::WithParamInterface<BoxDrag> {};

TEST_P(HandsonBox, LeavesExactlyTheBoxInDarkGrey) {
    const BoxDrag& c = GetParam();
    plain_pictures();
    auto s = start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(*s, joined({{"idle"}, repeat(kAdvance, 7)})));
    const std::vector<std::uint8_t> before = screen(*s);

    // hovering: the crosshair follows the pointer, and nothing is removed where none was drawn
    ASSERT_TRUE(steps(*s, {"move " + str(c.press), "idle"}));
    EXPECT_TRUE(shows(*s, kArea, [&](int x, int y) { return on_crosshair(c.press, x, y) ? 0 : 7; }));
    EXPECT_TRUE(unchanged_outside(before, screen(*s), {kArea}));

    // dragging: the crosshair is gone and only the band to the pointer shows (white XOR grey)
    ASSERT_TRUE(steps(*s, {"press", "idle"}));
    for (Point p : c.path)
        ASSERT_TRUE(steps(*s, {"move " + str(p), "idle"}));
    const Point end = clamped(c.path.empty() ? c.press : c.path.back());
    EXPECT_EQ(s->machine().hardware.mouse.x, end.x);
    EXPECT_EQ(s->machine().hardware.mouse.y, end.y);
    // (when the pointer never moved no band was drawn)
    EXPECT_TRUE(
        shows(*s, kArea, [&](int x, int y) { return !c.path.empty() && on_outline(c.press, end, x, y) ? 8 : 7; }));

    // released: the box in colour 8, under the thickness step's first crosshair
    ASSERT_TRUE(steps(*s, {"release", "idle"}));
    EXPECT_TRUE(shows_caption(*s, 8));
    const Point cross{s->machine().hardware.mouse.x, s->machine().hardware.mouse.y};
    EXPECT_TRUE(shows(*s, kArea, [&](int x, int y) {
        const int box = on_outline(c.press, end, x, y) ? 8 : 7;
        return on_crosshair(cross, x, y) ? box ^ 7 : box;
    }));
    EXPECT_TRUE(unchanged_outside(before, screen(*s), {kArea, kCaptionRows}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandsonBox,
    testing::Values(BoxDrag{"DownAndRight", {100, 250}, {{150, 300}, {180, 310}, {220, 380}}},
                    BoxDrag{"UpAndLeft", {220, 380}, {{150, 300}, {130, 330}, {100, 250}}},
                    BoxDrag{"ClickWithoutMovingGivesAPoint", {150, 300}, {}},
                    BoxDrag{"BackOverTheAnchorKeepsNoTrace", {150, 300}, {{200, 350}, {150, 300}, {120, 260}}},
                    BoxDrag{"PointerHeldInsideTheArea", {250, 400}, {{600, 470}, {-20, 5}}}),
    zelvane::test::case_name);

// How the learner's press reaches the drawing steps: tapped (press and release both before a
// look), clicked (each half seen by a look of its own) or held and dragged.  Either way the box
// and the line run between where the press and the release were recorded.
enum class Gesture { Tap, Click, Held };

struct DrawCase {
    const char* name;
    Gesture gesture;
    friend std::ostream& operator<<(std::ostream& os, const DrawCase& c) { return os << c.name; }
};

std::vector<std::string> gesture(Gesture g, Point from, Point to) {
    switch (g) {
    case Gesture::Tap:
        return {"tap " + str(from), "idle"};
    case Gesture::Click:
        return {"click " + str(from), "idle"};
    case Gesture::Held:
        return drag(from, {to});
    }
    return {};
}

class HandsonDrawing : public Handson, public testing::WithParamInterface<DrawCase> {};

TEST_P(HandsonDrawing, BoxAndLineRunFromThePressToTheRelease) {
    const Gesture g = GetParam().gesture;
    plain_pictures();
    auto s = start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(*s, joined({{"idle"}, repeat(kAdvance, 7)})));
    const Point press{100, 250}, release = g == Gesture::Held ? Point{200, 350} : press;
    ASSERT_TRUE(steps(*s, gesture(g, press, release)));
    EXPECT_TRUE(shows_caption(*s, 8));
    const Point cross{s->machine().hardware.mouse.x, s->machine().hardware.mouse.y};
    EXPECT_TRUE(shows(*s, kArea, [&](int x, int y) {
        const int box = on_outline(press, release, x, y) ? 8 : 7;
        return on_crosshair(cross, x, y) ? box ^ 7 : box;
    }));
    // the line in a strip of the area that the result window leaves in view
    ASSERT_TRUE(steps(*s, gesture(g, {40, 300}, {60, 300})));
    EXPECT_TRUE(shows_caption(*s, 10));
    EXPECT_TRUE(shows(*s, Rect{kLeft, 290, 67, 310}, [&](int x, int y) {
        return y == 300 && x >= 40 && x <= (g == Gesture::Held ? 60 : 40) ? 8 : 7;
    }));
}

INSTANTIATE_TEST_SUITE_P(Gestures, HandsonDrawing,
                         testing::Values(DrawCase{"Tap", Gesture::Tap}, DrawCase{"Click", Gesture::Click},
                                         DrawCase{"Held", Gesture::Held}),
                         zelvane::test::case_name);

// The tap that ends the last caption is over before the box step looks: it draws no box.
TEST_F(Handson, TheTapThatEndsTheLastCaptionDoesNotEndTheBox) {
    plain_pictures();
    auto s = start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(*s, joined({{"idle"}, repeat({"tap 400 300", "idle"}, 6), {"tap 150 300", "idle"}})));
    EXPECT_TRUE(shows_caption(*s, 7));
    const Point cross{s->machine().hardware.mouse.x, s->machine().hardware.mouse.y};
    EXPECT_TRUE(shows(*s, kArea, [&](int x, int y) { return on_crosshair(cross, x, y) ? 0 : 7; }));
}

// A press and its release that both come before the step's first look at the buttons: no pass
// ever sees the button down, yet the crosshair goes and the point is where the click was.
TEST(HandsonInProcess, ClickBeforeTheFirstLookGivesThePointAndNoCrosshair) {
    int driver = VGA, mode = VGAHI;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    setfillstyle(SOLID_FILL, 7);
    bar(0, 0, 639, 479);
    reset_mouse();
    max_hor(kLeft, kRight);
    max_ver(kTop, kBottom);
    zelvane::Machine& m = zelvane::machine();
    zelvane::move_pointer(m, 150, 300);
    zelvane::press_mouse_button(m, zelvane::MouseButton::Left);
    zelvane::release_mouse_button(m, zelvane::MouseButton::Left);

    drawbox();
    int bad = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int want = x == 150 && y == 300 ? 8 : 7;
            if (m.hardware.video.memory[static_cast<std::size_t>(y) * kWidth + x] != want) ++bad;
        }
    EXPECT_EQ(bad, 0) << "pixels other than the point at (150, 300) changed";
}

TEST_F(Handson, RightButtonMovesNothingAndDoesNotEndTheBox) {
    plain_pictures();
    auto s = start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(*s, joined({{"idle"}, repeat(kAdvance, 7), {"move 100 250", "idle"}})));
    const auto crosshair_at = [](Point c) { return [c](int x, int y) { return on_crosshair(c, x, y) ? 0 : 7; }; };

    ASSERT_TRUE(steps(*s, {"press right", "idle", "move 200 350", "idle"}));
    EXPECT_TRUE(shows(*s, kArea, crosshair_at({100, 250})));
    // once it is up the crosshair catches up with the pointer: the step goes on
    ASSERT_TRUE(steps(*s, {"release right", "idle"}));
    EXPECT_TRUE(shows_caption(*s, 7));
    EXPECT_TRUE(shows(*s, kArea, crosshair_at({200, 350})));

    // the left button still draws the box
    ASSERT_TRUE(steps(*s, drag({120, 270}, {{200, 350}})));
    EXPECT_TRUE(shows_caption(*s, 8));
    EXPECT_EQ(pixel(*s, 160, 270), 8);
}

// ---------------------------------------------------------------------------------------------
// After the drawing: the line stays, the box goes, the result and the exit button.

TEST_F(Handson, ThicknessLineStaysWhileTheBoxIsPaintedOver) {
    plain_pictures();
    auto s = start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(*s, joined({{"idle"}, repeat(kAdvance, 7)})));
    // both figures in the strips of the area that the result window leaves in view
    ASSERT_TRUE(steps(*s, drag({35, 230}, {{50, 300}, {60, 400}})));
    ASSERT_TRUE(steps(*s, drag({40, 300}, {{55, 300}, {66, 300}})));
    EXPECT_TRUE(shows_caption(*s, 10));

    // the line in colour 8, except where the box's edge crossed it: painted over after it
    const auto line = [](int x, int y) { return y == 300 && x >= 40 && x <= 66 && x != 60 ? 8 : 7; };
    EXPECT_TRUE(shows(*s, Rect{kLeft, kTop, 67, kBottom}, line));
    EXPECT_TRUE(shows(*s, Rect{kLeft, kTop, kRight, 217}, line));
}

TEST_F(Handson, ResultWindowAndPictureFollowTheDrawing) {
    plain_pictures();
    auto s = start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(
        *s, joined({{"idle"}, repeat(kAdvance, 7), drag({100, 250}, {{200, 350}}), drag({250, 260}, {{250, 330}})})));
    EXPECT_TRUE(shows_caption(*s, 10));
    EXPECT_EQ(pixel(*s, 200, 225), 1);                                            // its title bar
    EXPECT_TRUE(shows(*s, Rect{68, 239, 323, 457}, [](int, int) { return 14; })); // the picture
    EXPECT_EQ(pixel(*s, 324, 300), 7);                                            // the window's face beside it
    EXPECT_EQ(pixel(*s, 332, 300), 0);                                            // the window's right edge
}

struct Leaving {
    const char* name;
    int at_caption; // 1 to 7 before the drawing, 10 to 12 after it
    std::vector<std::string> how;
    friend std::ostream& operator<<(std::ostream& os, const Leaving& c) { return os << c.name; }
};

class HandsonLeaves : public Handson, public testing::WithParamInterface<Leaving> {};

TEST_P(HandsonLeaves, ClosesGraphicsWithTheFarewellSound) {
    const Leaving& c = GetParam();
    plain_pictures();
    auto s = start({"-wmz"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->run("idle"));
    int clicks = std::min(c.at_caption, 8) - 1;
    ASSERT_TRUE(steps(*s, repeat(kAdvance, clicks)));
    if (c.at_caption > 7) {
        ASSERT_TRUE(steps(*s, joined({drag({100, 250}, {{200, 350}}), drag({250, 260}, {{250, 330}}),
                                      repeat(kAdvance, c.at_caption - 10)})));
        clicks += c.at_caption - 10;
    }
    EXPECT_TRUE(shows_caption(*s, c.at_caption));
    // the pointer shows and can reach the exit button, after the drawing as before it
    EXPECT_GE(s->machine().hardware.mouse.visible, 0);
    ASSERT_TRUE(steps(*s, {"move 570 410"}));
    EXPECT_EQ(s->machine().hardware.mouse.x, 570);
    EXPECT_EQ(s->machine().hardware.mouse.y, 410);

    ASSERT_TRUE(steps(*s, joined({c.how, {"exit 0"}})));
    EXPECT_EQ(s->machine().hardware.video.mode, 0x03);
    const std::vector<std::string> farewell{"stopsong", "quitsound", "s water.dat"};
    EXPECT_EQ(events(), joined({kMusicStarts, repeat({"s kyrl.dat"}, clicks), farewell}));
}

INSTANTIATE_TEST_SUITE_P(Cases, HandsonLeaves,
                         testing::Values(Leaving{"ExitButtonAtTheFirstCaption", 1, {"press"}},
                                         Leaving{"EscAtTheFirstCaption", 1, {"move 400 300", "key Esc"}},
                                         Leaving{"EscAfterAStrayKey", 4, {"move 400 300", "key a", "key Esc"}},
                                         Leaving{"ExitButtonAfterTheDrawing", 10, {"press"}},
                                         Leaving{"EscAfterTheDrawing", 11, {"move 400 300", "key Esc"}}),
                         zelvane::test::case_name);

// ---------------------------------------------------------------------------------------------
// One press, one step; keys during the drawing.

TEST_F(Handson, HeldButtonAdvancesOneCaptionOnly) {
    auto s = start({"-wmz"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(*s, {"idle", "move 400 300", "press", "idle"}));
    EXPECT_TRUE(shows_caption(*s, 2));
    ASSERT_TRUE(steps(*s, {"release", "idle"}));
    EXPECT_TRUE(shows_caption(*s, 2));
    ASSERT_TRUE(steps(*s, kAdvance));
    EXPECT_TRUE(shows_caption(*s, 3));
    EXPECT_EQ(events(), joined({kMusicStarts, repeat({"s kyrl.dat"}, 2)}));
}

TEST_F(Handson, PlayerStartsOnlyOnceTheLastClickIsReleased) {
    auto s = start({"-wmz"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(*s, joined({{"idle"},
                                  repeat(kAdvance, 7),
                                  drag({100, 250}, {{200, 350}}),
                                  drag({250, 260}, {{250, 330}}),
                                  repeat(kAdvance, 2)})));
    ASSERT_TRUE(steps(*s, {"move 400 300", "press", "idle"}));
    EXPECT_FALSE(s->run("running animview")); // the music has stopped; the button is still down
    EXPECT_EQ(events(), joined({kMusicStarts, repeat({"s kyrl.dat"}, 10), {"stopsong", "quitsound"}}));
    ASSERT_TRUE(steps(*s, {"release", "exit 0"}));
    EXPECT_EQ(events().back(), "animview args=0 mode=12");
}

TEST_F(Handson, TheClickThatEndsTheLastCaptionDoesNotEndTheBox) {
    plain_pictures();
    auto s = start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    // the seventh press ends the wait; its release, made over the area, must not end the box
    ASSERT_TRUE(steps(*s, joined({{"idle"}, repeat(kAdvance, 6)})));
    ASSERT_TRUE(steps(*s, {"move 150 300", "press", "idle", "release", "idle"}));
    EXPECT_TRUE(shows_caption(*s, 7));
    const Point cross{s->machine().hardware.mouse.x, s->machine().hardware.mouse.y}; // where the mouse reset put it
    EXPECT_TRUE(shows(*s, kArea, [&](int x, int y) { return on_crosshair(cross, x, y) ? 0 : 7; }));
}

TEST_F(Handson, KeysDuringTheDrawingAreDropped) {
    plain_pictures();
    auto s = start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(*s, joined({{"idle"}, repeat(kAdvance, 7)})));
    ASSERT_TRUE(steps(*s, {"move 100 250", "idle", "key a", "key Esc", "idle"}));
    EXPECT_TRUE(shows_caption(*s, 7)); // neither key ends the box
    ASSERT_TRUE(steps(*s, drag({100, 250}, {{200, 350}})));
    ASSERT_TRUE(steps(*s, joined({{"key Esc", "idle"}, drag({250, 260}, {{250, 330}})})));
    // the Esc pressed while drawing was not kept for the next wait
    EXPECT_TRUE(shows_caption(*s, 10));
    ASSERT_TRUE(steps(*s, {"running handson"}));
}

TEST_F(Handson, KeyCodeTwoEndsTheDrawingSteps) {
    plain_pictures();
    auto s = start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(*s, joined({{"idle"}, repeat(kAdvance, 7)})));
    ASSERT_TRUE(steps(*s, {"move 100 250", "idle", "key 0x0002", "idle"}));
    // it is only looked at, so the thickness step ends on it as well and the lesson goes on
    EXPECT_TRUE(shows_caption(*s, 10));
    ASSERT_TRUE(steps(*s, joined({repeat(kAdvance, 3), {"exit 0"}})));
    EXPECT_EQ(events(), std::vector<std::string>{"animview args=0 mode=12"});
}

// ---------------------------------------------------------------------------------------------
// The user journeys as session scripts, through the test driver's command line.

class HandsonSession : public Handson, public testing::WithParamInterface<const char*> {};

TEST_P(HandsonSession, ScriptHolds) {
    const std::string script = std::string(SESSIONS_DIR) + "/" + GetParam() + ".steps";
    const zelvane::test::DriveRun run = zelvane::test::run_drive(
        {DRIVE_TOOL, "-C", dir_.string(), "-s", script, "--", "handson", "-wmz"}, dir_ / "drive.out");
    EXPECT_EQ(run.status, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Journeys, HandsonSession, testing::Values("handson_lesson", "handson_leave"),
                         zelvane::test::case_name);

} // namespace
