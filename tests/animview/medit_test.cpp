// The text field: its size, activation, the keys and the cursor's blink.
#include "medit.h"
#include "framework_fixture.h"

#include <string>
#include <vector>
#include "zelvane/test/case_name.h"

namespace {

using fixture::pixel;

constexpr int kX = 270, kY = 200;

enum : std::uint16_t {
    Backspace = 0x0E08,
    Enter = 0x1C0D,
    Home = 0x4700,
    Left = 0x4B00,
    Right = 0x4D00,
    End = 0x4F00,
    Esc = 0x011B,
    Tab = 0x0F09,
    Delete = 0x5300,
    Up = 0x4800,
    F1 = 0x3B00,
    KeyX = 0x2D78
};

// Where the two-pixel cursor stands (its right column, relative to the field's X), read from
// a row below the text; -1 when there is none, -2 when the row shows anything else.
int cursor_at(const MEdit& field) {
    const int y = field.y() + 14;
    std::vector<int> dark;
    for (int x = field.x() + 1; x <= field.x() + field.w() - 2; ++x)
        if (pixel(x, y) != 15) dark.push_back(x);
    if (dark.empty()) return -1;
    if (dark.size() != 2 || dark[1] != dark[0] + 1 || pixel(dark[0], y) != 0) return -2;
    for (int r = 9; r <= 18; ++r) // the bar reaches from Y + 2 to Y + 18; the text ends at Y + 7
        if (pixel(dark[0], field.y() + r) != 0 || pixel(dark[1], field.y() + r) != 0) return -2;
    return dark[1] - field.x();
}

class Field : public fixture::AppTest {
  protected:
    void activate(MEdit& field) {
        field.Process(); // first step: drawn
        fixture::move(field.x() + 30, field.y() + 10);
        fixture::press();
        field.Process();
        fixture::release();
        ASSERT_EQ(field.GetMes(), MES_ACTIVE);
    }
};

struct KeyCase {
    const char* name;
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
    const char* start;
    int most;
    std::vector<std::uint16_t> keys;
    const char* text;
    int cursor;   // the cursor's x relative to the field's
    int left = 0; // keys still in the buffer
};

class FieldKeys : public Field, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(FieldKeys, EditsTheTextAndMovesTheCursor) {
    const KeyCase& c = GetParam();
    MEdit field(kX, kY, c.most, TEXT, c.start, "E1");
    activate(field);
    for (std::uint16_t k : c.keys)
        fixture::key(k);
    for (std::size_t i = 0; i < c.keys.size(); ++i)
        field.Process();
    EXPECT_STREQ(field.GetEdit(), c.text);
    EXPECT_EQ(cursor_at(field), c.cursor);
    EXPECT_EQ(fixture::keys_waiting(), c.left);

    // the field shows the text it holds, as a fresh field with that text draws it
    MEdit fresh(kX, 300, c.most, TEXT, c.text, "ref");
    fresh.UnFocus();
    for (int r = 1; r <= 8; ++r)
        for (int x = kX + 1; x <= kX + field.w() - 2; ++x) {
            if (x == kX + c.cursor || x == kX + c.cursor - 1) continue;
            ASSERT_EQ(pixel(x, kY + r), pixel(x, 300 + r)) << "at (" << x << ", " << kY + r << ")";
        }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FieldKeys,
    ::testing::Values(KeyCase{"BackspaceAtTheStartChangesNothing", "3d.FLI", 20, {Home, Backspace}, "3d.FLI", 3},
                      KeyCase{"BackspaceInTheMiddle", "3d.FLI", 20, {Left, Left, Backspace}, "3d.LI", 27},
                      KeyCase{"BackspaceOnAnEmptyField", "", 20, {Backspace}, "", 3},
                      KeyCase{"EnterEndsTypingAndLeavesTheCursor", "3d.FLI", 20, {Enter, KeyX}, "3d.FLI", 51, 1},
                      KeyCase{"Home", "3d.FLI", 20, {Home, KeyX}, "x3d.FLI", 11},
                      KeyCase{"LeftAtTheStartStays", "3d.FLI", 20, {Home, Left, KeyX}, "x3d.FLI", 11},
                      KeyCase{"RightAtTheEndStays", "3d.FLI", 20, {Right, KeyX}, "3d.FLIx", 59},
                      KeyCase{"RightStepsOneByte", "3d.FLI", 20, {Home, Right, Right, KeyX}, "3dx.FLI", 27},
                      KeyCase{"EndAfterHome", "3d.FLI", 20, {Home, End, KeyX}, "3d.FLIx", 59},
                      KeyCase{"InsertInTheMiddle", "3d.FLI", 20, {Left, Left, KeyX}, "3d.FxLI", 43},
                      KeyCase{"FullFieldTakesNoMore", "3d.FLI", 6, {KeyX}, "3d.FLI", 51},
                      KeyCase{"ControlCharactersAreInserted", "3d.FLI", 20, {Esc, Tab}, "3d.FLI\x1B\t", 67},
                      KeyCase{"KeysWithoutACharacterAreIgnored", "3d.FLI", 20, {Delete, Up, F1}, "3d.FLI", 51}),
    zelvane::test::case_name);

struct Size {
    int most;
    const char* start;
    int width;
    const char* kept;
    friend void PrintTo(const Size& c, std::ostream* os) { *os << "at most " << c.most << " bytes"; }
};

class FieldSize : public Field, public ::testing::WithParamInterface<Size> {};

TEST_P(FieldSize, WidthFollowsTheMaximumAndTheDefaultIsCutToIt) {
    MEdit field(kX, kY, GetParam().most, TEXT, GetParam().start, "E1");
    EXPECT_EQ(field.w(), GetParam().width);
    EXPECT_EQ(field.h(), 22);
    EXPECT_STREQ(field.GetEdit(), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FieldSize,
                         ::testing::Values(Size{20, "3d.FLI", 171, "3d.FLI"}, Size{6, "3d.FLI", 59, "3d.FLI"},
                                           Size{4, "3d.FLI", 43, "3d.F"}),
                         zelvane::test::case_name);

TEST_F(Field, CursorBlinksEveryThirtyTwoStepsAfterTheDefaultText) {
    MEdit field(kX, kY, 20, TEXT, "3d.FLI", "E1");
    activate(field);
    for (int step = 1; step <= 96; ++step) {
        field.Process();
        const bool shown = (step / 32) % 2 == 1;
        ASSERT_EQ(cursor_at(field), shown ? 51 : -1) << "after step " << step;
    }
}

TEST_F(Field, KeysWaitInTheBufferWhileNoFieldIsActive) {
    MEdit field(kX, kY, 20, TEXT, "3d.FLI", "E1");
    field.Process();
    fixture::key(KeyX);
    fixture::key(KeyX);
    for (int i = 0; i < 10; ++i)
        field.Process();
    EXPECT_EQ(fixture::keys_waiting(), 2);
    EXPECT_STREQ(field.GetEdit(), "3d.FLI");
}

struct Click {
    const char* name;
    friend void PrintTo(const Click& c, std::ostream* os) { *os << c.name; }
    bool active_before;
    int x, y;
    bool active_after;
};

class FieldClicks : public Field, public ::testing::WithParamInterface<Click> {};

TEST_P(FieldClicks, OnlyAPressStrictlyInsideActivatesAndOnlyOneOutsideEnds) {
    const Click& c = GetParam();
    MEdit field(kX, kY, 20, TEXT, "3d.FLI", "E1");
    if (c.active_before)
        activate(field);
    else
        field.Process();
    fixture::move(c.x, c.y);
    fixture::press();
    field.Process();
    fixture::release();
    EXPECT_EQ(field.GetMes(), c.active_after ? MES_ACTIVE : MES_INACTIVE);
}

// the field spans (270, 200)-(440, 221)
INSTANTIATE_TEST_SUITE_P(Points, FieldClicks,
                         ::testing::Values(Click{"InsideActivates", false, 271, 201, true},
                                           Click{"BorderDoesNotActivate", false, 270, 210, false},
                                           Click{"FarCornerBorderDoesNotActivate", false, 440, 221, false},
                                           Click{"OutsideEnds", true, 441, 210, false},
                                           Click{"BorderKeepsItActive", true, 440, 221, true}),
                         zelvane::test::case_name);

// Clicks too quick for the field's look to see the button down: the press and the release
// both land between two steps, and count where the driver recorded them.  Other objects of the
// window read the driver's records in their own steps ("Other"), as the player's buttons do.
struct QuickCase {
    const char* name;
    friend void PrintTo(const QuickCase& c, std::ostream* os) { *os << c.name; }
    fixture::Acts acts;
    bool active_after;
    const char* text = "3d.FLI";
};

class FieldQuickClicks : public Field, public ::testing::WithParamInterface<QuickCase> {};

TEST_P(FieldQuickClicks, TakesAClickWhosePressAndReleaseLieInside) {
    MEdit field(kX, kY, 20, TEXT, "3d.FLI", "E1");
    field.Process();
    fixture::play(
        GetParam().acts, [&] { field.Process(); },
        [] {
            Mouse::Click click{};
            Mouse::QuickClick(click);
        });
    for (int i = 0; i < 3; ++i)
        field.Process();
    EXPECT_EQ(field.GetMes(), GetParam().active_after ? MES_ACTIVE : MES_INACTIVE);
    EXPECT_STREQ(field.GetEdit(), GetParam().text);
}

using Q = QuickCase;
using fixture::Act;
INSTANTIATE_TEST_SUITE_P(
    Clicks, FieldQuickClicks,
    ::testing::Values(
        Q{"TapInsideOpens", {{Act::Move, {350, 211}}, {Act::Tap, {}}}, true},
        Q{"TapSeenFirstByAnotherObject", {{Act::Move, {350, 211}}, {Act::Tap, {}}, {Act::Other, {}}}, true},
        Q{"TapOnTheBorderStaysShut", {{Act::Move, {270, 211}}, {Act::Tap, {}}}, false},
        Q{"TapBesideStaysShut", {{Act::Move, {350, 250}}, {Act::Tap, {}}}, false},
        Q{"PressedInsideReleasedOutside",
          {{Act::Move, {350, 211}}, {Act::Press, {}}, {Act::ReleaseAt, {350, 250}}},
          false},
        Q{"PressedOutsideReleasedInside",
          {{Act::Move, {350, 250}}, {Act::Press, {}}, {Act::ReleaseAt, {350, 211}}},
          false},
        Q{"TapThenTypedKeyGoesIn",
          {{Act::Move, {350, 211}}, {Act::Tap, {}}, {Act::Step, {}}, {Act::Key, {KeyX, 0}}},
          true,
          "3d.FLIx"},
        Q{"HeldClickThenEnterStaysShut",
          {{Act::Move, {350, 211}},
           {Act::Press, {}},
           {Act::Step, {}},
           {Act::Release, {}},
           {Act::Other, {}},
           {Act::Key, {Enter, 0}},
           {Act::Step, {}}},
          false},
        Q{"TapOpensThenEnterStaysShut",
          {{Act::Move, {350, 211}},
           {Act::Tap, {}},
           {Act::Step, {}},
           {Act::Other, {}},
           {Act::Key, {Enter, 0}},
           {Act::Step, {}}},
          false},
        Q{"OpenThenTapOutsideTakesTheTypedKeys",
          {{Act::Move, {350, 211}},
           {Act::Tap, {}},
           {Act::Step, {}},
           {Act::Key, {KeyX, 0}},
           {Act::Move, {100, 100}},
           {Act::Tap, {}}},
          false,
          "3d.FLIx"},
        Q{"OpenThenTapInsideStaysOpen",
          {{Act::Move, {350, 211}}, {Act::Tap, {}}, {Act::Step, {}}, {Act::Move, {300, 205}}, {Act::Tap, {}}},
          true}),
    zelvane::test::case_name);

TEST_F(Field, ClickOutsideRedrawsTheFieldWithoutTheCursor) {
    MEdit field(kX, kY, 20, TEXT, "3d.FLI", "E1");
    activate(field);
    fixture::key(End);
    field.Process();
    ASSERT_EQ(cursor_at(field), 51);
    fixture::move(100, 100);
    fixture::press();
    field.Process();
    fixture::release();
    EXPECT_EQ(cursor_at(field), -1);
}

} // namespace
