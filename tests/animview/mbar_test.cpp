// The flat bar and the status bar.
#include "mbar.h"
#include "framework_fixture.h"

#include <graphics.h>

namespace {

using fixture::pixel;

class Bars : public fixture::AppTest {};

TEST_F(Bars, BarDrawsItselfAtItsFirstStepOnly) {
    MBar bar(100, 100, 50, 10, "bar");
    EXPECT_EQ(pixel(120, 105), 0);
    bar.Process();
    EXPECT_EQ(pixel(120, 100), 0);  // top edge
    EXPECT_EQ(pixel(120, 101), 15); // its highlight
    EXPECT_EQ(pixel(120, 105), 7);
    EXPECT_EQ(pixel(149, 109), 0); // bottom edge
    EXPECT_EQ(pixel(150, 105), 0); // nothing past the right edge
    bar.GetFocus();
    putpixel(120, 105, 3);
    bar.Process();
    EXPECT_EQ(pixel(120, 105), 3);
}

TEST_F(Bars, StatusBarShowsAPostedHintInRedUntilTheNext) {
    app->Paint(nullptr);
    MObj* status = app->GetObj("STATUSBAR");
    char first[] = "\xB0\xA1";
    char second[] = "";
    status->TransMes(MES_SHOW, first, 0);
    status->Process(); // the first step draws the bar; the hint waits for the next
    EXPECT_EQ(fixture::record_at(20, 463, 4), -1);
    status->Process();
    EXPECT_EQ(fixture::record_at(20, 463, 4), 15 * 94);
    EXPECT_EQ(status->GetMes(), MES_NORMAL);
    status->Process();
    EXPECT_EQ(fixture::record_at(20, 463, 4), 15 * 94) << "a hint stays on show";
    status->TransMes(MES_SHOW, second, 0);
    status->Process();
    EXPECT_FALSE(fixture::any_pixel(0, 461, 639, 478, 4));
    EXPECT_EQ(pixel(300, 459), 0) << "the bar's top edges stay";
    EXPECT_EQ(pixel(300, 460), 15);
}

} // namespace
