// The modeller's command column: the commands already chosen stand out in blue, the one the
// learner must press now in red, and the pointer's place lies on that one; and the label of the
// bottom-right view, which names what that view shows.
#include "editor.h"

#include <gtest/gtest.h>

#include <optional>
#include "zelvane/test/case_name.h"

namespace {

using namespace zelvane::pictures;

struct ColumnCase {
    const char* name;
    std::vector<const char*> menu;
    bool press;
    int chosen_bars; // blue
};

void PrintTo(const ColumnCase& c, std::ostream* os) {
    *os << c.name;
}

// Rows of colour bars down the column's left edge, counted as separate bars.
int bars(const Canvas& c, std::uint8_t colour) {
    int n = 0;
    bool in = false;
    for (int y = 0; y < c.height(); ++y) {
        bool here = c.at(3, y) == colour; // the bars' first column, left of the words
        if (here && !in) ++n;
        in = here;
    }
    return n;
}

class CommandColumn : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(CommandColumn, ShowsTheChosenPathAndTheCommandToPress) {
    static const auto kit = [] {
        std::string error;
        auto k = Kit::load(ZELVANE_RUN_DIR "/hzk16", ZELVANE_LABEL_FONT, error);
        EXPECT_TRUE(k) << error;
        return k;
    }();
    ASSERT_TRUE(kit);
    const auto& p = GetParam();
    Canvas c(68, 208);
    Point target{-1, -1};
    draw_command_column(c, *kit, {0, 0, 68, 208}, 9, p.menu, p.press, &target);
    EXPECT_EQ(bars(c, 1), p.chosen_bars);
    EXPECT_EQ(bars(c, 4), p.press ? 1 : 0);
    if (p.press) {
        // the pointer's tip lands inside the red bar, on the command's word
        ASSERT_TRUE(c.bounds().contains(target.x, target.y));
        int y = target.y;
        std::uint8_t under = c.at(target.x, y);
        EXPECT_TRUE(under == 4 || under == 14) << int(under);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Menus, CommandColumn,
    ::testing::Values(ColumnCase{"TopLevelToPress", {"CREATE"}, true, 0},
                      ColumnCase{"ChosenTopLevelCommand", {"CREATE"}, false, 1},
                      ColumnCase{"SecondLevelToPress", {"CREATE", "BOX"}, true, 1},
                      ColumnCase{"SecondLevelHeld", {"CREATE", "BOX"}, false, 2},
                      ColumnCase{"ThirdLevelUnderAHeading", {"CREATE", "LSPHERE", "SMOOTH"}, true, 2},
                      ColumnCase{"ActionOfALightHeld", {"Lights", "Omni", "CREATE"}, false, 3},
                      ColumnCase{"FourthLevelUnderTwoHeadings", {"SURFACE", "MATERIAL", "ASSIGN", "OBJECT"}, true, 3},
                      ColumnCase{"RenderView", {"RENDERER", "RENDER", "VIEW"}, true, 2}),
    zelvane::test::case_name);

// The bottom-right view's label in the demonstration's slides: USER until the learner presses C
// in it, CAMERA01 from then on (its picture is the camera's), up to the rendering.  Every dot of
// the label's word is the labels' grey there.
struct LabelCase {
    const char* name;
    const char* file;
    const char* label;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.name;
}

class UserViewLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(UserViewLabel, NamesWhatTheViewShows) {
    std::string error;
    const auto kit = Kit::load(ZELVANE_RUN_DIR "/hzk16", ZELVANE_LABEL_FONT, error);
    ASSERT_TRUE(kit) << error;
    std::optional<Canvas> slide;
    for (Picture& p : make_slides(*kit))
        if (p.file == std::string(GetParam().file)) slide = std::move(p.canvas);
    ASSERT_TRUE(slide);
    constexpr std::uint8_t grey = 7;
    Canvas word(80, 8, 0);
    draw_text8(word, kit->latin, 0, 0, GetParam().label, grey);
    const Rect view = view_rect(ViewName::user);
    int dots = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 80; ++x)
            if (word.at(x, y) == grey) {
                ++dots;
                EXPECT_EQ(slide->at(view.x + 3 + x, view.y + 3 + y), grey) << x << ", " << y;
            }
    EXPECT_GT(dots, 20);
}

INSTANTIATE_TEST_SUITE_P(Slides, UserViewLabel,
                         ::testing::Values(LabelCase{"BeforeTheCamera", "a24.dat", "USER"},
                                           LabelCase{"AtTheKeyC", "a25.dat", "CAMERA01"},
                                           LabelCase{"ChoosingTheRenderer", "a27.dat", "CAMERA01"}),
                         zelvane::test::case_name);

} // namespace
