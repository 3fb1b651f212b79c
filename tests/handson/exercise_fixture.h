// The exercise's tests' shared ground: the real program with its data in a run directory of each
// test's own, driven through the headless machine; stand-ins for the player and the sound-effect
// program note what they were asked to do, and the music library's call log goes to the same
// file, so one log shows music, sounds and the player in their order.  What the screen must
// show is built from the font file and the captions' own text.
#pragma once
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

namespace exercise {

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

inline std::string str(Point p) {
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

inline Point clamped(Point p) {
    return {std::clamp(p.x, kLeft, kRight), std::clamp(p.y, kTop, kBottom)};
}

// The outline of the rectangle with corners a and b, in either order.
inline bool on_outline(Point a, Point b, int x, int y) {
    const Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (!r.contains(x, y)) return false;
    return x == r.left || x == r.right || y == r.top || y == r.bottom;
}

// The crosshair's two lines through c; c itself is drawn twice in XOR and keeps its colour.
inline bool on_crosshair(Point c, int x, int y) {
    return (x == c.x) != (y == c.y);
}

// GB2312 bytes of a UTF-8 text: the test's own reading of what the screen must say.
inline std::string gb2312(const std::string& utf8) {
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
inline testing::AssertionResult shows(const Session& s, Rect r, const Picture& want) {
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

inline int pixel(const Session& s, int x, int y) {
    return s.machine().hardware.video.memory[static_cast<std::size_t>(y) * kWidth + x];
}

inline std::vector<std::uint8_t> screen(const Session& s) {
    const auto& memory = s.machine().hardware.video.memory;
    return {memory.begin(), memory.begin() + kWidth * 480};
}

// Pixels that changed between two screens outside the given rectangles.
inline testing::AssertionResult unchanged_outside(const std::vector<std::uint8_t>& before,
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

inline testing::AssertionResult steps(Session& s, const std::vector<std::string>& list) {
    return zelvane::test::run_steps(s, list);
}

// A click at a wait, away from the exit button, and the next screen settled.
inline const std::vector<std::string> kAdvance{"click 400 300", "idle"};

inline std::vector<std::string> repeat(const std::vector<std::string>& what, int times) {
    std::vector<std::string> out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), what.begin(), what.end());
    return out;
}

// A left-button drag as a hand makes it: hover at the start, press, move through the path with
// the program catching up after each move, release.
inline std::vector<std::string> drag(Point from, std::initializer_list<Point> path) {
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

inline const std::vector<std::string> kMusicStarts{"initsound", "readsong at.dat 0", "playsong -1"};

inline std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace exercise
