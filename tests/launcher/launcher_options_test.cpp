// tutorix's first argument: the credits, the usage, and music or none, matched exactly.
#include "launcher_fixture.h"

namespace {

using namespace launcher;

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

} // namespace
