// The player as a learner meets it: the window checked against the font file, the hints,
// playback of the name in the field, the quit button, its buttons under quick clicks, and the
// journeys' session scripts.
#include "player_fixture.h"

namespace {

using namespace player;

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
    // the move off and the release come before the button's tracking looks again
    {"PressedOnPlayMovedOffAndReleasedAtOnce", {"move 300 165", "press", "move 300 100", "release"}, Clicked::Stays},
    {"PressedOnQuitMovedOffAndReleasedAtOnce", {"move 300 245", "press", "move 300 300", "release"}, Clicked::Stays},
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

// How the field takes a click.  A field that opened takes the "k" typed after the click, and its
// name then will not play; a field that stayed shut leaves the key in the buffer and the
// default name plays.
struct FieldClick {
    const char* name;
    std::vector<std::string> steps;
    bool opens;
};

std::ostream& operator<<(std::ostream& os, const FieldClick& c) {
    return os << c.name;
}

const FieldClick kFieldClicks[] = {
    {"Tapped", {"tap 350 211"}, true},
    {"Clicked", {"click 350 211"}, true},
    {"Held", {"move 350 211", "press", "idle", "release"}, true},
    {"TappedOnItsBorder", {"tap 270 211"}, false},
    {"TappedBeside", {"tap 560 211"}, false},
};

class PlayerField : public Player, public ::testing::WithParamInterface<FieldClick> {};

TEST_P(PlayerField, OpensOnAClickHowEverQuickInsideIt) {
    const FieldClick& c = GetParam();
    ASSERT_TRUE(run({"idle"}));
    ASSERT_TRUE(run(c.steps));
    ASSERT_TRUE(run({"idle", "type k", "key Enter", "idle", "tap 300 160"}));
    if (c.opens) {
        ASSERT_TRUE(run({"idle", "mode 12"}));
        EXPECT_TRUE(shows(kCannotOpen + "3d.FLIk", kHintX, kHintY, kRed));
        EXPECT_TRUE(run({"tap 300 240", "exit 0"}));
    } else {
        ASSERT_TRUE(plays(read_file(player_dir() / "3d.FLI")));
        EXPECT_TRUE(run({"key Esc", "exit 0"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Clicks, PlayerField, ::testing::ValuesIn(kFieldClicks),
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
