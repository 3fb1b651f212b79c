// tutorix end to end: the launcher copied into a run directory of its own, beside the real font,
// cover and song and the fake programs of fakes/lesson.cpp, which write the command line they
// were given to a journal that the music library writes its calls to as well.  Sessions are
// driven through the test driver as a user would: clicks, keys, and what the screen then shows.
#include "graphics.h"
#include "mouse.h"
#include "zelvane/drive.h"
#include "zelvane/test/session.h"
#include "zelvane/test/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include "zelvane/test/case_name.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using zelvane::Video;
using zelvane::drive::Options;
using zelvane::drive::Session;
using Lines = std::vector<std::string>;

Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the journal holds as the launcher starts, stops and restarts its song.
const Lines kStartWithMusic = {"play", "initsound", "readsong ch.dat 0", "playsong -1"};
const Lines kStartQuiet = {"play"};
const Lines kMusicOff = {"stopsong", "quitsound"};
const Lines kMusicAgain = {"initsound", "readsong ch.dat 0", "playsong -1"};

// The menu as it must appear: rectangle, caption and where its first glyph starts.
struct Button {
    int top, bottom;
    const char* caption;
    int caption_x, caption_y;
    const char* command;
    const char* program;
};
constexpr int kLeft = 200, kRight = 450;
const Button kButtons[4] = {
    {150, 200, "\xBD\xCC\xD1\xA7\xC6\xAA\xA3\xBA\xC8\xCF\xCA\xB6\xA3\xB3\xA3\xC4\xA3\xD3", 253, 167, "open -wmz",
     "open"},
    {230, 280, "\xBD\xCC\xD1\xA7\xC6\xAA\xA3\xBA\xD1\xA7\xBB\xE1\xBD\xA8\xC4\xA3\xD0\xCD", 253, 247, "modtour -wmz",
     "modtour"},
    {310, 360, "\xCA\xB5\xD3\xC3\xC6\xAA\xA3\xBA\xCA\xB5\xCA\xB1\xD6\xC6\xD7\xF7", 261, 327, "handson -wmz", "handson"},
    {390, 440, "\xCA\xB5\xD3\xC3\xC6\xAA\xA3\xBA\xCC\xE2\xC4\xBF\xB2\xE2\xCA\xD4", 261, 407, "ending -wmz", "ending"},
};

// Where the fake lessons put their green square.
constexpr int kMarkX = 610, kMarkY = 20;

// A run directory: tutorix (so that the programs it starts are looked for here and nowhere
// else), links to the real data files and the fake programs, minus what a test leaves out.
// (under the build tree, where the programs can be hard links of the build's own)
class RunDir : public zelvane::test::RunDir {
  public:
    explicit RunDir(const std::set<std::string>& leave_out = {})
        : zelvane::test::RunDir("run", fs::path(ZELVANE_BIN_DIR) / "tests" / "launcher") {
        using zelvane::test::Placed;
        place("tutorix", Placed::Copied);
        for (const char* data : {"hzk16", "cover.dat", "ch.dat"})
            if (!leave_out.count(data)) place(data, Placed::Linked);
        for (const char* program : {"play", "open", "modtour", "handson", "ending"})
            if (!leave_out.count(program)) place(LAUNCHER_FAKE, program, Placed::Copied);
    }

    fs::path journal_path() const { return file("journal.txt"); }

    void put(const std::string& name, const std::string& bytes) const { write(name, bytes); }

    Lines journal() const {
        Lines lines;
        std::ifstream in(journal_path());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

std::unique_ptr<Session> start(const RunDir& dir, const std::vector<std::string>& args, Options options = {}) {
    setenv("ZELVANE_MUSIC_LOG", dir.journal_path().c_str(), 1);
    std::vector<std::string> command = {"tutorix"};
    command.insert(command.end(), args.begin(), args.end());
    return zelvane::test::start_session(dir.path(), command, options);
}

#define STEP(session, text) ASSERT_STEP(session, text)

int at(const Video& v, int x, int y) {
    return v.memory[static_cast<std::size_t>(y) * zelvane::kScreenWidth + x];
}

std::vector<std::uint8_t> screen_of(const Session& s) {
    const auto& memory = s.machine().hardware.video.memory;
    return {memory.begin(), memory.end()};
}

// The 32-byte glyph of a GB2312 character, read from the font file by its layout.
std::array<std::uint8_t, 32> glyph(std::ifstream& font, unsigned char b0, unsigned char b1) {
    std::array<std::uint8_t, 32> bits{};
    font.seekg(((b0 - 0xA1) * 94L + (b1 - 0xA1)) * 32);
    font.read(reinterpret_cast<char*>(bits.data()), bits.size());
    return bits;
}

// What is wrong with a button on screen, or nothing: a raised frame on its rectangle and a
// light-grey face that holds its caption in caption_colour at the centred place and nothing else.
std::string button_problem(const Video& v, const Button& b, int caption_colour) {
    std::ostringstream why;
    struct Point {
        int x, y, colour;
    };
    const Point frame[] = {{kLeft, b.top, 7},
                           {kRight, b.top, 0},
                           {kLeft, b.bottom, 0},
                           {kRight, b.bottom, 0},
                           {kLeft + 1, b.top + 1, 15},
                           {kRight - 1, b.bottom - 1, 8},
                           {kLeft + 1, b.bottom - 2, 15},
                           {kRight - 1, b.top + 1, 8}};
    for (const Point& p : frame)
        if (at(v, p.x, p.y) != p.colour) {
            why << "frame (" << p.x << ", " << p.y << ") is " << at(v, p.x, p.y) << ", not " << p.colour;
            return why.str();
        }

    const int face_left = kLeft + 2, face_top = b.top + 2, face_right = kRight - 2, face_bottom = b.bottom - 2;
    const int width = face_right - face_left + 1;
    std::vector<int> face(static_cast<std::size_t>(width) * (face_bottom - face_top + 1), 7);
    std::ifstream font(fs::path(ZELVANE_RUN_DIR) / "hzk16", std::ios::binary);
    const auto* text = reinterpret_cast<const unsigned char*>(b.caption);
    for (int k = 0; text[2 * k]; ++k) {
        const auto bits = glyph(font, text[2 * k], text[2 * k + 1]);
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                if (bits[2 * r + c / 8] & (0x80 >> (c % 8)))
                    face[static_cast<std::size_t>(b.caption_y + r - face_top) * width + b.caption_x + 17 * k + c -
                         face_left] = caption_colour;
    }
    for (int y = face_top; y <= face_bottom; ++y)
        for (int x = face_left; x <= face_right; ++x) {
            const int want = face[static_cast<std::size_t>(y - face_top) * width + x - face_left];
            if (at(v, x, y) != want) {
                why << "face (" << x << ", " << y << ") is " << at(v, x, y) << ", not " << want;
                return why.str();
            }
        }
    return {};
}

// ---------------------------------------------------------------------------------------------
// The option in the first argument.

const std::string kAbout =
    "Zelvane\xC8\xFD\xCE\xAC\xB6\xAF\xBB\xAD\xD6\xC6\xD7\xF7\xBD\xCC\xD1\xA7 \xB3\xF5\xBC\xB6\xC6\xAA\n"
    "\xB3\xCC\xD0\xF2\xB1\xE0\xD6\xC6:Zelvane\xBF\xAA\xB7\xA2\xD7\xE9  "
    "\xC3\xC0\xCA\xF5\xC9\xE8\xBC\xC6:Zelvane"
    "\xC3\xC0\xCA\xF5\xD7\xE9  \xD7\xDC\xB2\xDF\xBB\xAE:Zelvane\xBD\xCC\xD1\xD0\xD7\xE9\n"
    "\xCC\xD8\xB1\xF0\xB8\xD0\xD0\xBB:Zelvane\xB2\xE2\xCA\xD4\xD7\xE9  Zelvane\xBD\xCC\xD1\xD0\xD7\xE9  "
    "Zelvane"
    "\xC3\xC0\xCA\xF5\xD7\xE9\n"
    "\xD2\xD4\xBC\xB0\xB6\xD4\xCE\xD2\xC3\xC7\xBD\xF8\xD0\xD0\xCE\xDE\xCB\xBD\xB0\xEF\xD6\xFA\xB5\xC4\xC5\xF3"
    "\xD3"
    "\xD1\xC3\xC7.\n"
    "Zelvane\xBF\xAA\xB7\xA2\xD7\xE9\n"
    "\n";

std::string help_for(const std::string& path) {
    return "Zelvane 3D Animation Courseware, Beginner's Edition. (C) 1996 Zelvane Development Team.\n"
           "Programmer:Zelvane Development Team,Art designer:Zelvane Art Team.\n"
           "Usage:\n"
           "\n" +
           path + " /H\n" + path + " /?           This help message.\n" + path +
           " /nosound     Disable music & sound playback.\n";
}

enum class Outcome { About, Help, Music, Quiet };

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    Outcome outcome;
    friend std::ostream& operator<<(std::ostream& os, const OptionCase& c) { return os << c.name; }
};

class LauncherOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(LauncherOption, ActsOnTheFirstArgumentComparedExactly) {
    const OptionCase& c = GetParam();
    RunDir dir;
    auto s = start(dir, c.args);
    ASSERT_TRUE(s);
    switch (c.outcome) {
    case Outcome::About:
    case Outcome::Help:
        STEP(*s, "exit 0");
        EXPECT_EQ(s->output(), c.outcome == Outcome::About ? kAbout : help_for((dir.path() / "tutorix").string()));
        EXPECT_EQ(dir.journal(), Lines{}) << "nothing may run before the text";
        STEP(*s, "mode 03");
        break;
    case Outcome::Music:
    case Outcome::Quiet: {
        const bool music = c.outcome == Outcome::Music;
        STEP(*s, "idle");
        STEP(*s, "mode 12");
        EXPECT_EQ(dir.journal(), music ? kStartWithMusic : kStartQuiet);
        STEP(*s, "key Esc");
        STEP(*s, "exit 0");
        STEP(*s, "mode 03");
        EXPECT_EQ(dir.journal(), music ? kStartWithMusic + kMusicOff : kStartQuiet);
        EXPECT_EQ(s->output(), "");
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, LauncherOption,
    ::testing::Values(
        OptionCase{"DashAbout", {"-about"}, Outcome::About}, OptionCase{"SlashAbout", {"/about"}, Outcome::About},
        OptionCase{"SlashABOUT", {"/ABOUT"}, Outcome::About}, OptionCase{"DashABOUT", {"-ABOUT"}, Outcome::About},
        OptionCase{"AboutBeforeNosound", {"-about", "-nosound"}, Outcome::About},
        OptionCase{"DashQuestion", {"-?"}, Outcome::Help}, OptionCase{"SlashQuestion", {"/?"}, Outcome::Help},
        OptionCase{"SlashH", {"/H"}, Outcome::Help}, OptionCase{"SlashSmallH", {"/h"}, Outcome::Help},
        OptionCase{"SlashHelp", {"/help"}, Outcome::Help}, OptionCase{"SlashHELP", {"/HELP"}, Outcome::Help},
        OptionCase{"HelpBeforeAbout", {"/?", "-about"}, Outcome::Help},
        OptionCase{"DashNosound", {"-nosound"}, Outcome::Quiet},
        OptionCase{"DashNOSOUND", {"-NOSOUND"}, Outcome::Quiet},
        OptionCase{"SlashNOSOUND", {"/NOSOUND"}, Outcome::Quiet},
        OptionCase{"SlashNosound", {"/nosound"}, Outcome::Quiet},
        OptionCase{"NosoundBeforeHelp", {"-nosound", "/?"}, Outcome::Quiet},
        OptionCase{"NoArgument", {}, Outcome::Music}, OptionCase{"EmptyArgument", {""}, Outcome::Music},
        OptionCase{"UnknownWord", {"lesson"}, Outcome::Music}, OptionCase{"CapitalisedHelp", {"/Help"}, Outcome::Music},
        OptionCase{"CapitalisedAbout", {"-About"}, Outcome::Music},
        OptionCase{"MixedCaseNosound", {"-NoSound"}, Outcome::Music},
        OptionCase{"DashHelpIsNoForm", {"-help"}, Outcome::Music},
        OptionCase{"NosoundSecondDoesNotCount", {"lesson", "-nosound"}, Outcome::Music}),
    zelvane::test::case_name);

// ---------------------------------------------------------------------------------------------
// The menu screen.

// A 24x3 cover with index (x + 5 * row) % 16, row 0 at the top, and a palette unlike the standard
// one in every entry: red (k & 3) * 55h, green (k >> 2) * 55h, blue AAh; levels the 6-bit colour
// registers hold exactly.
constexpr int kCoverWidth = 24, kCoverHeight = 3;
int cover_index(int x, int row) {
    return (x + 5 * row) % 16;
}
zelvane::Rgb cover_colour(int k) {
    return {static_cast<std::uint8_t>((k & 3) * 0x55), static_cast<std::uint8_t>((k >> 2) * 0x55), 0xAA};
}

std::string cover_fixture() {
    auto le = [](std::string& out, unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    const int row_bytes = (kCoverWidth + 7) / 8 * 4;
    std::string bmp = "BM";
    le(bmp, 118 + row_bytes * kCoverHeight, 4);
    le(bmp, 0, 4);
    le(bmp, 118, 4);
    le(bmp, 40, 4);
    le(bmp, kCoverWidth, 4);
    le(bmp, kCoverHeight, 4);
    le(bmp, 1, 2);
    le(bmp, 4, 2);
    le(bmp, 0, 4);
    le(bmp, row_bytes * kCoverHeight, 4);
    le(bmp, 2835, 4);
    le(bmp, 2835, 4);
    le(bmp, 16, 4);
    le(bmp, 0, 4);
    for (int k = 0; k < 16; ++k) {
        const auto c = cover_colour(k);
        bmp += {static_cast<char>(c[2]), static_cast<char>(c[1]), static_cast<char>(c[0]), 0};
    }
    for (int row = kCoverHeight - 1; row >= 0; --row) { // bottom row first
        std::string line(static_cast<std::size_t>(row_bytes), '\0');
        for (int x = 0; x < kCoverWidth; ++x)
            line[x / 2] = static_cast<char>(line[x / 2] | (cover_index(x, row) << (x % 2 ? 0 : 4)));
        bmp += line;
    }
    return bmp;
}

TEST(LauncherMenu, ShowsTheCoverFromRowOneWithItsColoursOverColourNine) {
    RunDir dir;
    dir.put("cover.dat", cover_fixture());
    auto s = start(dir, {"-nosound"});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    const Video& v = s->machine().hardware.video;
    for (int x = 0; x < zelvane::kScreenWidth; ++x)
        ASSERT_EQ(at(v, x, 0), 9) << "row 0 keeps the fill, x = " << x;
    for (int y = 1; y <= kCoverHeight + 1; ++y)
        for (int x = 0; x < kCoverWidth + 2; ++x) {
            const bool covered = y <= kCoverHeight && x < kCoverWidth;
            ASSERT_EQ(at(v, x, y), covered ? cover_index(x, y - 1) : 9) << "(" << x << ", " << y << ")";
        }
    for (int k = 0; k < 16; ++k) {
        const auto c = cover_colour(k);
        char step[40];
        std::snprintf(step, sizeof step, "rgb %d 1 %02X%02X%02X", k, c[0], c[1], c[2]);
        STEP(*s, step); // row 1 shows the cover's top row, where index k lies at x = k
    }
    char uncovered[40];
    const auto nine = cover_colour(9);
    std::snprintf(uncovered, sizeof uncovered, "rgb 630 470 %02X%02X%02X", nine[0], nine[1], nine[2]);
    STEP(*s, uncovered);
    for (const Button& b : kButtons)
        EXPECT_EQ(button_problem(v, b, 4), "") << b.command;
}

TEST(LauncherMenu, DrawsFourRaisedButtonsWithCentredRedCaptionsAndTheHandPointer) {
    RunDir dir;
    auto s = start(dir, {});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    const Video& v = s->machine().hardware.video;
    for (const Button& b : kButtons)
        EXPECT_EQ(button_problem(v, b, 4), "") << b.command;
    const zelvane::MouseDriver& mouse = s->machine().hardware.mouse;
    EXPECT_EQ(mouse.visible, 0);
    EXPECT_EQ(mouse.x, 320);
    EXPECT_EQ(mouse.y, 240);
    EXPECT_EQ(mouse.shape.hot_x, 0);
    EXPECT_EQ(mouse.shape.hot_y, 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(mouse.shape.screen_mask[i], MouseCur4[i]) << "screen mask row " << i;
        EXPECT_EQ(mouse.shape.cursor_mask[i], MouseCur4[16 + i]) << "cursor mask row " << i;
    }
}

TEST(LauncherMenu, WithoutTheCoverReportsItAndDrawsTheMenuOnPlainLightBlue) {
    RunDir dir({"cover.dat"});
    auto s = start(dir, {"-nosound"});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    EXPECT_EQ(s->output(), "error in open file\n");
    const Video& v = s->machine().hardware.video;
    for (const Button& b : kButtons)
        EXPECT_EQ(button_problem(v, b, 4), "") << b.command;
    for (auto [x, y] : {std::pair{0, 0}, {0, 1}, {639, 479}, {100, 300}, {kLeft - 1, 175}, {kRight + 1, 175}})
        EXPECT_EQ(at(v, x, y), 9) << "(" << x << ", " << y << ")";
    STEP(*s, "rgb 0 1 5555FF");
    STEP(*s, "rgb 201 231 FFFFFF"); // the standard colours stay: a frame's white is white
    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
}

// ---------------------------------------------------------------------------------------------
// Choosing a lesson.

struct ChoiceCase {
    const char* name;
    bool music;
    int x, y;
    int entry;
    friend std::ostream& operator<<(std::ostream& os, const ChoiceCase& c) { return os << c.name; }
};

class LauncherChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LauncherChoice, RunsTheLessonsCommandAndRebuildsTheMenuWhenItReturnsEvenByEsc) {
    const ChoiceCase& c = GetParam();
    const Button& chosen = kButtons[c.entry];
    const std::string command = std::string(chosen.command) + (c.music ? "" : " -ns");
    const Lines started = c.music ? kStartWithMusic : kStartQuiet;
    const Lines off = c.music ? kMusicOff : Lines{};
    const Lines again = c.music ? kMusicAgain : Lines{};

    RunDir dir;
    auto s = start(dir, c.music ? std::vector<std::string>{} : std::vector<std::string>{"-nosound"});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    const std::vector<std::uint8_t> menu = screen_of(*s);

    STEP(*s, "click " + std::to_string(c.x) + " " + std::to_string(c.y));
    STEP(*s, "idle");
    STEP(*s, std::string("running ") + chosen.program);
    EXPECT_EQ(dir.journal(), started + off + Lines{command});
    // The lesson draws over the menu as it was left: the chosen button up again, its caption
    // in the feedback colour.
    const Video& v = s->machine().hardware.video;
    EXPECT_EQ(at(v, kMarkX, kMarkY), 2) << "the lesson's mark";
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(button_problem(v, kButtons[e], e == c.entry && e == 3 ? 11 : 4), "") << kButtons[e].command;

    STEP(*s, "key Esc"); // ends the lesson (status 3) and stays in the buffer
    STEP(*s, "idle");
    STEP(*s, "running tutorix");
    EXPECT_EQ(dir.journal(), started + off + Lines{command} + again);
    EXPECT_TRUE(screen_of(*s) == menu) << "the menu is built again from scratch";

    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
    EXPECT_EQ(dir.journal(), started + off + Lines{command} + again + off);
}

INSTANTIATE_TEST_SUITE_P(InsideEachButton, LauncherChoice,
                         ::testing::Values(ChoiceCase{"OpenAtTopLeftCorner", true, 201, 151, 0},
                                           ChoiceCase{"ModtourAtBottomRightCorner", true, 449, 279, 1},
                                           ChoiceCase{"HandsonInTheMiddle", true, 325, 335, 2},
                                           ChoiceCase{"EndingAtTopRightCorner", true, 449, 391, 3},
                                           ChoiceCase{"QuietOpenAtBottomRightCorner", false, 449, 199, 0},
                                           ChoiceCase{"QuietModtourAtTopLeftCorner", false, 201, 231, 1},
                                           ChoiceCase{"QuietHandsonAtBottomLeftCorner", false, 201, 359, 2},
                                           ChoiceCase{"QuietEndingInTheMiddle", false, 325, 415, 3}),
                         zelvane::test::case_name);

struct MissCase {
    const char* name;
    std::vector<std::string> steps;
    friend std::ostream& operator<<(std::ostream& os, const MissCase& c) { return os << c.name; }
};

class LauncherMiss : public ::testing::TestWithParam<MissCase> {};

TEST_P(LauncherMiss, LeavesTheMenuAsItIs) {
    RunDir dir;
    auto s = start(dir, {"-nosound"});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    const std::vector<std::uint8_t> menu = screen_of(*s);
    for (const std::string& step : GetParam().steps)
        STEP(*s, step);
    STEP(*s, "idle");
    EXPECT_EQ(dir.journal(), kStartQuiet);
    EXPECT_TRUE(screen_of(*s) == menu) << "no press feedback, no new pass";
    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
}

INSTANTIATE_TEST_SUITE_P(
    PressesThatChooseNothing, LauncherMiss,
    ::testing::Values(
        MissCase{"OnTheLeftBorder", {"click 200 175"}}, MissCase{"OnTheRightBorder", {"click 450 175"}},
        MissCase{"OnATopEdge", {"click 325 150"}}, MissCase{"OnABottomEdge", {"click 325 280"}},
        MissCase{"BetweenTwoButtons", {"click 325 215"}}, MissCase{"BesideTheMenu", {"click 100 100"}},
        MissCase{"WithTheRightButton", {"click 325 175 right"}},
        MissCase{"WithTheMiddleButton", {"click 325 175 middle"}},
        MissCase{"WithBothButtons", {"move 325 175", "press right", "press left", "release left", "release right"}},
        MissCase{"HeldFromOutsideOntoAButton", {"move 100 100", "press left", "move 325 175", "idle", "release left"}}),
    zelvane::test::case_name);

// How a press reaches the menu: tapped (press and release both before the menu looks), clicked
// (each half seen by a look of its own) or held; the lesson is chosen where the press was made.
struct PressCase {
    const char* name;
    std::vector<std::string> steps;
    const char* lesson; // the command that runs, or null: nothing starts
    friend std::ostream& operator<<(std::ostream& os, const PressCase& c) { return os << c.name; }
};

class LauncherPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(LauncherPress, ChoosesTheButtonWhereThePressWasMade) {
    const PressCase& c = GetParam();
    RunDir dir;
    auto s = start(dir, {"-nosound"});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    for (const std::string& step : c.steps)
        STEP(*s, step);
    STEP(*s, "idle");
    EXPECT_EQ(dir.journal(), c.lesson ? kStartQuiet + Lines{c.lesson} : kStartQuiet);
    if (c.lesson) STEP(*s, "key Esc"); // ends the fake lesson, and stays for the menu
    STEP(*s, "idle");
    STEP(*s, "running tutorix");
    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
}

INSTANTIATE_TEST_SUITE_P(
    TapsClicksAndHeldButtons, LauncherPress,
    ::testing::Values(
        PressCase{"TapOnOpen", {"tap 325 175"}, "open -wmz -ns"},
        PressCase{"TapOnModtour", {"tap 201 231"}, "modtour -wmz -ns"},
        PressCase{"TapOnHandson", {"tap 449 359"}, "handson -wmz -ns"},
        PressCase{"TapOnEnding", {"tap 325 415"}, "ending -wmz -ns"},
        PressCase{"ClickOnEnding", {"click 325 415"}, "ending -wmz -ns"},
        PressCase{"HeldOnHandson", {"move 325 335", "press", "idle", "release"}, "handson -wmz -ns"},
        PressCase{"PressedOnOpenReleasedBeside", {"move 325 175", "press", "move 100 100", "release"}, "open -wmz -ns"},
        PressCase{"TapOnABorder", {"tap 200 175"}, nullptr}, PressCase{"TapBesideTheMenu", {"tap 100 100"}, nullptr},
        PressCase{"TapWithTheRightButton", {"tap 325 175 right"}, nullptr},
        PressCase{
            "TapWhileTheRightButtonIsHeld", {"move 325 175", "press right", "tap 325 175", "release right"}, nullptr}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// The tap that ends a lesson is over before the menu comes back: the menu starts nothing, and
// the next tap starts a lesson again.
TEST(LauncherMenu, TheTapThatEndsALessonStartsNothingAtTheMenu) {
    RunDir dir;
    auto s = start(dir, {"-nosound"});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    STEP(*s, "tap 325 255");
    STEP(*s, "idle");
    STEP(*s, "running modtour");
    STEP(*s, "tap 325 255"); // ends the fake lesson, over the second button
    STEP(*s, "idle");
    STEP(*s, "running tutorix");
    EXPECT_EQ(dir.journal(), kStartQuiet + Lines{"modtour -wmz -ns"});
    STEP(*s, "tap 325 335");
    STEP(*s, "idle");
    STEP(*s, "running handson");
    const Lines both = {"modtour -wmz -ns", "handson -wmz -ns"};
    EXPECT_EQ(dir.journal(), kStartQuiet + both);
    STEP(*s, "key Enter");
    STEP(*s, "idle");
    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
}

TEST(LauncherMenu, AButtonStillHeldWhenTheMenuReturnsStartsNothingUntilPressedAgain) {
    RunDir dir;
    auto s = start(dir, {});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    STEP(*s, "click 325 335");
    STEP(*s, "idle");
    Lines expected = kStartWithMusic + kMusicOff + Lines{"handson -wmz"};
    EXPECT_EQ(dir.journal(), expected);

    STEP(*s, "press left"); // the lesson ends on the press; the button stays down
    STEP(*s, "idle");
    expected = expected + kMusicAgain;
    EXPECT_EQ(dir.journal(), expected);
    // the new pass put the pointer over the second button
    EXPECT_EQ(s->machine().hardware.mouse.x, 320);
    EXPECT_EQ(s->machine().hardware.mouse.y, 240);
    STEP(*s, "release left");
    STEP(*s, "idle");
    EXPECT_EQ(dir.journal(), expected);

    STEP(*s, "press left");
    STEP(*s, "idle");
    STEP(*s, "running modtour");
    expected = expected + kMusicOff + Lines{"modtour -wmz"};
    EXPECT_EQ(dir.journal(), expected);
    STEP(*s, "release left");
    STEP(*s, "key Enter");
    STEP(*s, "idle");
    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
    EXPECT_EQ(dir.journal(), expected + kMusicAgain + kMusicOff);
}

TEST(LauncherMenu, DropsKeysOtherThanEscSoEscStillEndsItAndNoLessonGetsThem) {
    RunDir dir;
    auto s = start(dir, {"-nosound"});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    STEP(*s, "type x");
    STEP(*s, "key Enter");
    STEP(*s, "key F1");
    STEP(*s, "idle");
    const zelvane::Keyboard& keys = s->machine().hardware.keyboard;
    EXPECT_EQ(keys.head, keys.tail) << "the buffer is empty again";

    STEP(*s, "type q");
    STEP(*s, "click 325 255");
    STEP(*s, "idle");
    EXPECT_EQ(dir.journal(), kStartQuiet + Lines{"modtour -wmz -ns"}) << "no key reached the lesson";
    STEP(*s, "key Enter");
    STEP(*s, "idle");

    STEP(*s, "type a");
    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
    STEP(*s, "mode 03");
}

// ---------------------------------------------------------------------------------------------
// Ways out at start-up.

struct FailureCase {
    const char* name;
    bool music;
    bool mouse, vga, font;
    std::string said;
    int status;
    friend std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }
};

class LauncherFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LauncherFailure, SaysWhyStopsTheMusicAndEnds) {
    const FailureCase& c = GetParam();
    RunDir dir(c.font ? std::set<std::string>{} : std::set<std::string>{"hzk16"});
    Options options;
    options.mouse = c.mouse;
    options.vga = c.vga;
    auto s = start(dir, c.music ? std::vector<std::string>{} : std::vector<std::string>{"-nosound"}, options);
    ASSERT_TRUE(s);
    const Lines expected = c.music ? kStartWithMusic + kMusicOff : kStartQuiet;
    if (!c.vga) {
        // the driver can type, so the message waits for a key, with the music already off
        STEP(*s, "idle");
        STEP(*s, "running tutorix");
        EXPECT_EQ(s->output(), c.said);
        EXPECT_EQ(dir.journal(), expected);
        STEP(*s, "key Space");
    }
    STEP(*s, "exit " + std::to_string(c.status));
    EXPECT_EQ(s->output(), c.said);
    EXPECT_EQ(dir.journal(), expected);
    STEP(*s, "mode 03");
}

const std::string kNoVga = std::string("Graphics error:") + grapherrormsg(grNotDetected) + "\nCheck your VGA card.\n";

INSTANTIATE_TEST_SUITE_P(
    Missing, LauncherFailure,
    ::testing::Values(FailureCase{"Mouse", true, false, true, true, "Mouse Driver not found,exiting...\n", 1},
                      FailureCase{"MouseQuiet", false, false, true, true, "Mouse Driver not found,exiting...\n", 1},
                      FailureCase{"Vga", true, true, false, true, kNoVga, 1},
                      FailureCase{"VgaQuiet", false, true, false, true, kNoVga, 1},
                      FailureCase{"Font", true, true, true, false, "Error:can't open chinese font!", 0},
                      FailureCase{"FontQuiet", false, true, true, false, "Error:can't open chinese font!", 0}),
    zelvane::test::case_name);

TEST(LauncherStart, MissingPlayOrLessonIsReportedByTheInterpreterAndTheMenuGoesOn) {
    RunDir dir({"play", "open"});
    // nothing of the same name elsewhere on the search path may stand in for them
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);
    auto s = start(dir, {"-nosound"});
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    EXPECT_EQ(s->output(), "Bad command or file name\n");
    const std::vector<std::uint8_t> menu = screen_of(*s);
    STEP(*s, "click 325 175");
    STEP(*s, "idle");
    EXPECT_EQ(s->output(), "Bad command or file name\nBad command or file name\n");
    EXPECT_TRUE(screen_of(*s) == menu);
    EXPECT_EQ(dir.journal(), Lines{});
    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
}

// ---------------------------------------------------------------------------------------------
// The user journeys kept as session scripts, played by zelvane-drive with the real programs.

struct Journey {
    const char* script;
    std::vector<std::string> driver_options;
    std::vector<std::string> args;
    friend std::ostream& operator<<(std::ostream& os, const Journey& j) { return os << j.script; }
};

class LauncherJourney : public ::testing::TestWithParam<Journey> {};

TEST_P(LauncherJourney, PlaysThroughWithTheRealPrograms) {
    const Journey& j = GetParam();
    std::vector<std::string> words = {DRIVE_TOOL, "-C", ZELVANE_RUN_DIR};
    words.insert(words.end(), j.driver_options.begin(), j.driver_options.end());
    words.insert(words.end(), {"-s", std::string(SESSIONS_DIR) + "/" + j.script + ".steps", "--", "./tutorix"});
    words.insert(words.end(), j.args.begin(), j.args.end());
    unsetenv("ZELVANE_MUSIC_LOG");
    // what the driver says goes to a file of this case's own: the cases may run side by side
    const zelvane::test::TempDir out("journey");
    const zelvane::test::DriveRun run = zelvane::test::run_drive(words, out.file("drive.out"));
    EXPECT_EQ(run.status, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Sessions, LauncherJourney,
                         ::testing::Values(Journey{"launcher_lesson_and_back", {}, {}},
                                           Journey{"launcher_lesson_and_back", {}, {"-nosound"}},
                                           Journey{"launcher_open_and_ending", {}, {}},
                                           Journey{"launcher_open_and_ending", {}, {"-nosound"}},
                                           Journey{"launcher_without_vga", {"--no-vga"}, {}}),
                         [](const ::testing::TestParamInfo<Journey>& info) {
                             std::string name = info.param.script;
                             if (!info.param.args.empty()) name += "_quiet";
                             return name;
                         });

} // namespace
