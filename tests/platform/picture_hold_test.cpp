// The picture hold of a mode switch, in this process as a program of the machine: the switch
// into graphics and the drawing after it change no generation (no front is woken to show a
// half-drawn screen) until the program looks for input, pauses, goes back to text or ends; the
// hold never lasts past its limit, and a process that is no program of the session draws
// straight through.
#include "machine_fixture.h"
#include "machine_shared.h"

#include "bios.h"
#include "graphics.h"
#include "zelvane/test/case_name.h"

#include <functional>

namespace zelvane::testing {
namespace {

struct ReleaseCase {
    const char* name;
    std::function<void(Machine&)> release;
    friend std::ostream& operator<<(std::ostream& os, const ReleaseCase& c) { return os << c.name; }
};

class PictureHold : public MachineTest, public ::testing::WithParamInterface<ReleaseCase> {
  protected:
    PictureHold() {
        reset_process_context();
        use_machine(mapping_.get());
        register_program(m(), "hold-test");
    }
    ~PictureHold() override { reset_process_context(); }

    std::uint32_t generation() { return m().hardware.video.generation.load(); }

    // The graphics start and a screen drawn on it, all under the hold.
    void switch_and_draw() {
        int driver = VGA, mode = VGAHI;
        registerbgidriver(EGAVGA_driver);
        initgraph(&driver, &mode, "");
        setfillstyle(SOLID_FILL, 9);
        bar(0, 0, 639, 479);
        putpixel(10, 10, 4);
    }
};

TEST_P(PictureHold, ShowsTheScreenOnlyOnceTheProgramHasDrawnIt) {
    const std::uint32_t before = generation();
    switch_and_draw();
    EXPECT_EQ(generation(), before) << "nothing of the switch is shown yet";
    EXPECT_EQ(m().hardware.video.held_by.load(), getpid());
    GetParam().release(m());
    EXPECT_NE(generation(), before);
    EXPECT_EQ(m().hardware.video.held_by.load(), 0);
    if (m().hardware.video.mode == 0x03) return; // back in text: nothing more to draw
    const std::uint32_t shown = generation();
    putpixel(11, 10, 4);
    EXPECT_NE(generation(), shown) << "drawing after the hold is shown as it comes";
}

INSTANTIATE_TEST_SUITE_P(Ways, PictureHold,
                         ::testing::Values(ReleaseCase{"ALookAtTheKeyboard", [](Machine&) { bioskey(1); }},
                                           ReleaseCase{"ALookAtTheMouse", [](Machine&) { call(0x33, 3); }},
                                           ReleaseCase{"APause", [](Machine&) { delay(1); }},
                                           ReleaseCase{"TextMode", [](Machine&) { closegraph(); }},
                                           ReleaseCase{"TheProgramsEnd", [](Machine&) { release_program_slot(); }},
                                           ReleaseCase{"ItsLimit",
                                                       [](Machine& m) {
                                                           m.hardware.video.held_since_ms.fetch_sub(kPictureHoldMs);
                                                           putpixel(12, 10, 4); // the next change finds the hold over
                                                       }}),
                         ::testing::PrintToStringParamName());

TEST_F(PictureHold, AnotherProgramsLookDoesNotEndIt) {
    switch_and_draw();
    m().hardware.video.held_by.store(getpid() + 1); // as if a program beside this one held it
    const std::uint32_t before = generation();
    bioskey(1);
    putpixel(13, 10, 4);
    EXPECT_EQ(generation(), before);
    m().hardware.video.held_by.store(0);
}

TEST(PictureHoldWithoutASlot, ATestThatOnlyUsesAMachineDrawsStraightThrough) {
    MachineMapping mapping = make_machine({.time_scale = 0});
    reset_process_context();
    use_machine(mapping.get());
    const std::uint32_t before = mapping->hardware.video.generation.load();
    int driver = VGA, mode = VGAHI;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    EXPECT_NE(mapping->hardware.video.generation.load(), before);
    EXPECT_EQ(mapping->hardware.video.held_by.load(), 0);
    reset_process_context();
}

} // namespace
} // namespace zelvane::testing
