// The modeller's command column: the commands already chosen stand out in blue, the one the
// learner must press now in red, and the pointer's place lies on that one.
#include "editor.h"

#include <gtest/gtest.h>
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

} // namespace
