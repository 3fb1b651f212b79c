// The application: its window, its event loop and its end.
#include "mapp.h"
#include "framework_fixture.h"

#include <graphics.h>
#include <new>
#include <sstream>
#include <zelvane/machine.h>
#include "zelvane/test/case_name.h"

namespace {

using fixture::pixel;

class Painting : public fixture::AppTest {};

TEST_F(Painting, StatusBarIsObjectZeroAndThePointerShows) {
    app->Paint("T");
    ASSERT_EQ(app->GetNumber(), 1);
    EXPECT_STREQ(app->GetObj(0)->GetId(), "STATUSBAR");
    EXPECT_EQ(app->GetObj(0)->y(), 459);
    EXPECT_EQ(app->GetObj(0)->w(), 640);
    EXPECT_EQ(fixture::hidden_depth(), 0);
}

TEST_F(Painting, ColourSevenIsTheLighterGrey) {
    const auto& video = zelvane::machine().hardware.video;
    EXPECT_EQ(video.dac[video.palette[7]], (std::array<std::uint8_t, 3>{49, 49, 49}));
}

struct FramePixel {
    int x, y, color;
    friend void PrintTo(const FramePixel& p, std::ostream* os) {
        *os << "x" << p.x << " y" << p.y << " colour" << p.color;
    }
};

class FrameLook : public fixture::AppTest, public ::testing::WithParamInterface<FramePixel> {};

TEST_P(FrameLook, FrameTitleBarAndCloseBox) {
    app->Paint(nullptr);
    const FramePixel& p = GetParam();
    EXPECT_EQ(pixel(p.x, p.y), p.color) << "at (" << p.x << ", " << p.y << ")";
}

INSTANTIATE_TEST_SUITE_P(Pixels, FrameLook,
                         ::testing::Values(FramePixel{0, 0, 7}, FramePixel{1, 1, 15}, FramePixel{1, 300, 15},
                                           FramePixel{639, 0, 0}, FramePixel{300, 479, 0}, FramePixel{638, 300, 8},
                                           FramePixel{300, 478, 8}, FramePixel{300, 300, 7}, FramePixel{4, 4, 1},
                                           FramePixel{635, 20, 1}, FramePixel{3, 12, 7}, FramePixel{300, 21, 7},
                                           // the close box (621, 5)-(634, 18) and its cross
                                           FramePixel{621, 5, 7}, FramePixel{622, 6, 15}, FramePixel{634, 18, 0},
                                           FramePixel{633, 17, 8}, FramePixel{623, 12, 7}, FramePixel{624, 8, 0},
                                           FramePixel{625, 8, 0}, FramePixel{630, 14, 0}, FramePixel{631, 14, 0},
                                           FramePixel{627, 11, 0}),
                         zelvane::test::case_name);

TEST_F(Painting, TitleIsWrittenWhiteOnTheBlueBarOnlyWhenThereIsOne) {
    app->Paint(nullptr);
    EXPECT_FALSE(fixture::any_pixel(4, 4, 600, 20, 15));
    app->Paint("\xC8\xFD\xCE\xAC"); // 三维
    EXPECT_EQ(fixture::record_at(6, 3, 15), (0xC8 - 0xA1) * 94 + (0xFD - 0xA1));
    EXPECT_EQ(fixture::record_at(22, 3, 15), (0xCE - 0xA1) * 94 + (0xAC - 0xA1));
}

// An object that writes each step into a log and returns the results it was given, then 1.
// A result of -1 posts the quit message to the application instead.
std::string loop_log;

struct Probe : MObj {
    Probe(const char* name, std::vector<int> results) : MObj(0, 0, 1, 1, name), results(std::move(results)) {}
    ~Probe() override { loop_log += std::string(" ~") + GetId(); }
    void GetFocus() override {}
    void UnFocus() override {}
    int Process() override {
        loop_log += std::string(" ") + GetId();
        if (++steps > 100) return 0; // a loop that never ends fails the test instead of hanging
        if (steps > static_cast<int>(results.size())) return 1;
        const int r = results[steps - 1];
        if (r != -1) return r;
        MApp::Application->TransMes(MES_QUIT, nullptr, 0);
        return 1;
    }
    const char* Nameof() override { return "probe"; }
    std::vector<int> results;
    int steps = 0;
};

struct ProbeRow {
    const char* name;
    bool asleep;
    std::vector<int> results;
};

struct LoopCase {
    const char* name;
    friend void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }
    std::vector<ProbeRow> probes;
    const char* log;
};

class EventLoop : public fixture::AppTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(EventLoop, GivesStepsInListOrder) {
    app->Paint(nullptr);
    for (const ProbeRow& row : GetParam().probes) {
        auto* probe = new Probe(row.name, row.results);
        if (row.asleep) probe->TransMes(MES_SLEEP, nullptr, 0);
        app->Add(*probe);
    }
    loop_log.clear();
    EXPECT_EQ(app->Process(), 0);
    EXPECT_EQ(loop_log, GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, EventLoop,
    ::testing::Values(
        LoopCase{"WrapsToTheStatusBarAfterTheLast", {{"A", false, {}}, {"B", false, {1, 0}}}, " A B A B"},
        LoopCase{"NeverStepsASleepingObject", {{"Z", true, {0}}, {"A", false, {1, 1, 0}}}, " A A A"},
        // the object that moves into the freed place waits one pass
        LoopCase{"DeletesOnRequestAndTheIndexStillAdvances",
                 {{"A", false, {1, 1, 0}}, {"C", false, {10001}}, {"D", false, {}}},
                 " A C ~C A D A"},
        LoopCase{"QuitMessageToTheApplicationEndsAfterThatStep", {{"A", false, {1, -1}}, {"B", false, {}}}, " A B A"}),
    zelvane::test::case_name);

TEST_F(EventLoop, StatusBarHasDrawnItselfBeforeTheFirstControlsStep) {
    app->Paint(nullptr);
    struct Witness : Probe {
        Witness() : Probe("W", {0}) {}
        int Process() override {
            bar_drawn = pixel(300, 459) == 0 && pixel(300, 460) == 15;
            return Probe::Process();
        }
        bool bar_drawn = false;
    };
    auto* witness = new Witness;
    app->Add(*witness);
    app->Process();
    EXPECT_TRUE(witness->bar_drawn);
}

TEST_F(EventLoop, EmptyListEndsAtOnce) {
    EXPECT_EQ(app->Process(), 0);
}

TEST_F(EventLoop, GraphicsCloseOnlyAfterEveryObjectIsGone) {
    struct ModeWitness : Probe {
        ModeWitness(const char* name) : Probe(name, {}) {}
        ~ModeWitness() override { loop_log += zelvane::machine().hardware.video.mode == 0x12 ? "+" : "-"; }
    };
    app->Paint(nullptr);
    app->Add(*new ModeWitness("A"));
    app->Add(*new ModeWitness("B"));
    loop_log.clear();
    app.reset();
    EXPECT_EQ(loop_log, "+ ~A+ ~B");
    EXPECT_NE(zelvane::machine().hardware.video.mode, 0x12);
}

// The death test's child runs on the machine this binary made, as a program runs under the
// test driver, so the handler waits for its key from the machine's keyboard.
TEST_F(EventLoop, OutOfMemoryHandlerReportsReadsAKeyAndEndsWithStatusOne) {
    fixture::key(0x1C0D);
    EXPECT_EXIT(
        {
            dup2(2, 1); // what it writes to standard output, where the death test can see it
            std::get_new_handler()();
        },
        ::testing::ExitedWithCode(1), "\a\aSorry,a memory allocation failed\n");
    EXPECT_EQ(fixture::keys_waiting(), 0);
}

} // namespace
