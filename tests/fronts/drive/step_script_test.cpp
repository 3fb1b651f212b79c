// The steps as scripts write them, read before anything runs: what each form reads as (shown by
// the plain text it is written back as), the lines refused, and a script refused at its line.
#include "zelvane/steps.h"

#include <gtest/gtest.h>
#include "zelvane/test/case_name.h"

namespace zelvane::drive {
namespace {

// One line of script and the exact text it must be written back as. The two differ wherever
// parse_step fills in a default or settles a spelling: "idle" comes back as "idle 40", and
// "5555ff" as "5555FF".
struct ReadCase {
    const char* name;
    const char* line;
    const char* written; // the step written back
    // GoogleTest prints a failing parameter through this operator. Without it the report would
    // show the struct's raw bytes, mostly pointers, instead of the case's name.
    friend std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }
};

class StepRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StepRead, ReadsAsItsPlainFormAndBackAgain) {
    std::string error;
    // GetParam() supplies the row, and error is filled only for the message of the assertion
    // below, which also has to stop the test before an empty optional is dereferenced.
    const std::optional<Step> step = parse_step(GetParam().line, &error);
    ASSERT_TRUE(step) << error;
    EXPECT_EQ(step_text(*step), GetParam().written);
    // The written text goes through the parser a second time and must give an equal step, so a
    // value that step_text dropped or altered shows up here even if the expected text in the table
    // had the same mistake.
    const std::optional<Step> again = parse_step(step_text(*step), &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(*again, *step);
}

// Key codes carry the scan code in the high byte and the character in the low one: "A" is scan
// code 0x1E with character 0x41, hence 0x1E41. Blanks at the ends of a line go, but those inside a
// text stay, as the two between "3d.FLI" and "a|b" do.
INSTANTIATE_TEST_SUITE_P(
    Forms, StepRead,
    ::testing::Values(ReadCase{"ClickWithTheLeftButtonByDefault", "click 325 255", "click 325 255"},
                      ReadCase{"ButtonNamesInAnyCase", "\ttap -5 480   MIDDLE ", "tap -5 480 middle"},
                      ReadCase{"PressAlone", "press", "press"}, ReadCase{"KeyByName", "key esc", "key 0x011B"},
                      ReadCase{"KeyByCharacter", "key A", "key 0x1E41"},
                      ReadCase{"TypeKeepsItsInnerBlanks", "type  3d.FLI  a|b ", "type 3d.FLI  a|b"},
                      ReadCase{"IdleWithoutATime", "idle", "idle 40"},
                      ReadCase{"SnapshotNameWithABlank", "snapshot /tmp/one shot.png", "snapshot /tmp/one shot.png"},
                      ReadCase{"ColourInSmallLetters", "rgb 10 10 5555ff", "rgb 10 10 5555FF"},
                      ReadCase{"ModeInHex", "mode 13", "mode 13"},
                      // the escapes are undone, and written so that nothing is lost to a trim
                      ReadCase{"StdoutBytes", "stdout \\x20a\\\\b\\n\\xB5", "stdout \\x20a\\\\b\\x0A\\xB5"},
                      ReadCase{"PrintProgress", "progress", "progress"},
                      ReadCase{"WaitForProgress", "wait progress modtour 5/35", "wait progress modtour 5/35"},
                      ReadCase{"WaitForAColour", "wait rgb 0 0 FFFFFF", "wait rgb 0 0 FFFFFF"},
                      ReadCase{"ExitWithoutAStatus", "exit", "exit"},
                      ReadCase{"ExitWithAStatus", "exit 130", "exit 130"}),
    zelvane::test::case_name);

// A line that must not parse, with a piece of the message it must give. "mode 112" is refused
// because hex 112 is 274, more than a byte holds, while "exit 256" is one past the highest status.
struct RefusedCase {
    const char* name;
    const char* line;
    const char* said;
    friend std::ostream& operator<<(std::ostream& os, const RefusedCase& c) { return os << c.name; }
};

class StepRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(StepRefused, SaysTheForm) {
    std::string error;
    EXPECT_EQ(parse_step(GetParam().line, &error), std::nullopt);
    // Only a part of the message is looked for, so a row can name just the form and leave out the
    // words around it. The whole message is printed when that part is missing.
    EXPECT_NE(error.find(GetParam().said), std::string::npos) << error;
}

// Numbers that once passed as something else: a signed hex mode or colour, a status no
// program can end with, a byte no key types (found out only halfway through a session).
INSTANTIATE_TEST_SUITE_P(
    Lines, StepRefused,
    ::testing::Values(RefusedCase{"Unknown", "wiggle 1", "unknown step \"wiggle 1\""},
                      RefusedCase{"ModeWithASign", "mode -1", "the form is: mode HH"},
                      RefusedCase{"ModeBeyondAByte", "mode 112", "the form is: mode HH"},
                      RefusedCase{"ColourWithASign", "rgb 1 1 -FFFFF", "the form is: rgb X Y RRGGBB"},
                      RefusedCase{"StatusBeyondAByte", "exit 256", "exit [CODE] (0 to 255)"},
                      RefusedCase{"NegativeStatus", "exit -1", "exit [CODE] (0 to 255)"},
                      RefusedCase{"ByteNoKeyTypes", "type caf\xC3\xA9", "type TEXT"},
                      RefusedCase{"RunningTwoNames", "running a b", "running NAME"},
                      RefusedCase{"WaitForAKey", "wait key Esc", "wait pixel|rgb|mode|running|stdout|progress"},
                      RefusedCase{"WaitForProgressWithoutText", "wait progress", "wait progress TEXT"}),
    zelvane::test::case_name);

TEST(StepScript, KeepsEachStepWithItsLineAndRefusesAtTheFirstBadOne) {
    // The text mixes line endings on purpose: CRLF on the first two lines, LF after them, and none
    // after the last, which must still yield its step.
    const char* script = "# a session\r\n"
                         "idle\r\n"
                         "\n"
                         "stdout a#b   # the first '#' is inside a word\n"
                         "   # only a comment\n"
                         "click 1 2";
    std::string error;
    const auto steps = parse_script(script, "tour.steps", &error);
    ASSERT_TRUE(steps) << error;
    // Six lines leave three steps, since the blank line and the two that hold only a comment give
    // none. This has to be an ASSERT because the elements are indexed right after it.
    ASSERT_EQ(steps->size(), 3u);
    EXPECT_EQ((*steps)[0].where, "tour.steps:2");
    EXPECT_EQ((*steps)[1].where, "tour.steps:4");
    // A '#' opens a comment only where a word would begin. The one in "a#b" is kept, while the
    // later one, after blanks, cuts off the rest of the line together with those blanks.
    EXPECT_EQ((*steps)[1].step.text, "a#b");
    EXPECT_EQ((*steps)[2].where, "tour.steps:6");
    EXPECT_EQ((*steps)[2].text, "click 1 2");

    EXPECT_EQ(parse_script("idle\n\n# x\nmove 10\nwiggle\n", "bad.steps", &error), std::nullopt);
    EXPECT_EQ(error, "bad.steps:4: bad step \"move 10\"; the form is: move X Y");
    // The length is given because a plain C string would end at the zero byte, leaving "idle" and
    // "exit", which are both valid. The 12 characters reach past the zero to the final '0',
    // without the newline.
    EXPECT_EQ(parse_script(std::string_view("idle\nexit\0 0\n", 12), "binary.steps", &error), std::nullopt);
    EXPECT_EQ(error, "binary.steps:2: a zero byte: this is not a steps file");
}

} // namespace
} // namespace zelvane::drive
