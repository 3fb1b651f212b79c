// The exercise after its drawing (the line stays, the box goes, the result and the ways out) and
// its rule of one press a step, keys during the drawing included.
#include "exercise_fixture.h"

namespace {

using namespace exercise;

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

} // namespace
