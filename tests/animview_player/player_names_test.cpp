// The names the player refuses while its window stays (missing, not an animation, a FIFO, a
// directory, a device, too large, unreadable) and a name typed then clicked at once.
#include "player_fixture.h"

namespace {

using namespace player;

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
    window_stays_and_a_good_name_plays();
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
    window_stays_and_a_good_name_plays();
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

} // namespace
