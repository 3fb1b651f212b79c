// The mouse driver as the programs see it through int 33h: a position clamped to limits,
// per-button press and release records, and a show/hide counter that must balance.
#include "zelvane/machine.h"
#include "services.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zelvane {

namespace {

constexpr int kButtons = 3;

// The driver's own arrow: '#' is the black outline, '+' the white inside, '.' leaves the
// screen as it is.  Screen mask bit = 1 only on '.', cursor mask bit = 1 only on '+'.
// clang-format off
constexpr std::array<std::string_view, 16> kArrow{
    "#...............",
    "##..............",
    "#+#.............",
    "#++#............",
    "#+++#...........",
    "#++++#..........",
    "#+++++#.........",
    "#++++++#........",
    "#+++++++#.......",
    "#++++++####.....",
    "#++#++#.........",
    "#+#.#++#........",
    "##..#++#........",
    "#....#++#.......",
    ".....#++#.......",
    "......##........",
};
// clang-format on

constexpr MouseShape arrow_shape() {
    MouseShape shape{};
    for (std::size_t row = 0; row < kArrow.size(); ++row) {
        std::uint16_t screen = 0, cursor = 0;
        for (std::size_t col = 0; col < 16; ++col) {
            auto bit = static_cast<std::uint16_t>(0x8000u >> col);
            if (kArrow[row][col] == '.') screen |= bit;
            if (kArrow[row][col] == '+') cursor |= bit;
        }
        shape.screen_mask[row] = screen;
        shape.cursor_mask[row] = cursor;
    }
    shape.hot_x = 0;
    shape.hot_y = 0;
    return shape;
}

std::int16_t clamp16(int v, int lo, int hi) {
    return static_cast<std::int16_t>(std::clamp(v, lo, hi));
}

// Keeps the pointer inside the limits, as every driver call and every move must.
void clamp_pointer(MouseDriver& mouse) {
    mouse.x = clamp16(mouse.x, mouse.min_x, mouse.max_x);
    mouse.y = clamp16(mouse.y, mouse.min_y, mouse.max_y);
}

void set_limits(std::int16_t& low, std::int16_t& high, int a, int b, int screen_size) {
    if (a > b) std::swap(a, b);
    low = clamp16(a, 0, screen_size - 1);
    high = clamp16(b, 0, screen_size - 1);
}

// Functions 5 and 6: the record of one button, cleared once it has been read.
void report_record(MouseDriver& mouse, std::array<ButtonRecord, 3>& records, unsigned button, REGS& out) {
    out.x.ax = mouse.buttons;
    if (button >= kButtons) {
        out.x.bx = out.x.cx = out.x.dx = 0;
        return;
    }
    ButtonRecord& r = records[button];
    out.x.bx = r.count;
    out.x.cx = static_cast<unsigned short>(r.x);
    out.x.dx = static_cast<unsigned short>(r.y);
    r.count = 0;
}

void define_cursor(MouseDriver& mouse, const REGS& in, const SREGS* seg) {
    mouse.shape.hot_x = static_cast<std::int16_t>(in.x.bx);
    mouse.shape.hot_y = static_cast<std::int16_t>(in.x.cx);
    // ES:DX: the table of 32 16-bit words, 16 of screen mask and then 16 of cursor mask
    const void* table = seg ? MK_FP(seg->es, in.x.dx) : nullptr;
    if (!table) return;
    std::array<std::uint16_t, 32> words{};
    std::memcpy(words.data(), table, sizeof words);
    std::copy_n(words.begin(), 16, mouse.shape.screen_mask.begin());
    std::copy_n(words.begin() + 16, 16, mouse.shape.cursor_mask.begin());
}

} // namespace

const MouseShape& default_mouse_shape() {
    static constexpr MouseShape arrow = arrow_shape();
    return arrow;
}

void reset_mouse_state(MouseDriver& mouse) {
    mouse.x = kScreenWidth / 2;
    mouse.y = kScreenHeight / 2;
    mouse.press = {};
    mouse.release = {};
    mouse.visible = -1;
    mouse.min_x = 0;
    mouse.max_x = kScreenWidth - 1;
    mouse.min_y = 0;
    mouse.max_y = kScreenHeight - 1;
    mouse.shape = default_mouse_shape();
}

void repair_mouse_state(MouseDriver& mouse) {
    set_limits(mouse.min_x, mouse.max_x, mouse.min_x, mouse.max_x, kScreenWidth);
    set_limits(mouse.min_y, mouse.max_y, mouse.min_y, mouse.max_y, kScreenHeight);
    clamp_pointer(mouse);
    mouse.buttons &= (1u << kButtons) - 1;
    mouse.visible = clamp16(mouse.visible, -32767, 0);
}

namespace {

// One driver function on the driver's state, under the machine's lock; `seq` becomes the input
// count that the state as answered belongs to (read under the same lock).
void answer(MouseDriver& mouse, unsigned function, const REGS& in, REGS& out, SREGS* seg, std::uint32_t& seq) {
    Machine& m = machine();
    MachineLock lock(m);
    seq = m.session.input_seq.load(std::memory_order_acquire);
    const bool was_shown = mouse.visible >= 0;
    const std::int16_t was_x = mouse.x, was_y = mouse.y;
    bool moved = false; // the program put the pointer somewhere: the window shows it there
    switch (function) {
    case 0x00:
        reset_mouse_state(mouse);
        moved = true;
        out.x.ax = 0xFFFF;
        out.x.bx = kButtons;
        break;
    case 0x01:
        if (mouse.visible < 0) ++mouse.visible;
        break;
    case 0x02:
        if (mouse.visible > -32767) --mouse.visible;
        break;
    case 0x03:
        out.x.bx = mouse.buttons;
        out.x.cx = static_cast<unsigned short>(mouse.x);
        out.x.dx = static_cast<unsigned short>(mouse.y);
        break;
    case 0x04:
        mouse.x = static_cast<std::int16_t>(in.x.cx);
        mouse.y = static_cast<std::int16_t>(in.x.dx);
        clamp_pointer(mouse);
        moved = true;
        break;
    case 0x05:
        report_record(mouse, mouse.press, in.x.bx, out);
        break;
    case 0x06:
        report_record(mouse, mouse.release, in.x.bx, out);
        break;
    case 0x07:
    case 0x08: {
        const int a = static_cast<std::int16_t>(in.x.cx), b = static_cast<std::int16_t>(in.x.dx);
        if (function == 0x07)
            set_limits(mouse.min_x, mouse.max_x, a, b, kScreenWidth);
        else
            set_limits(mouse.min_y, mouse.max_y, a, b, kScreenHeight);
        const std::int16_t x = mouse.x, y = mouse.y;
        clamp_pointer(mouse);
        moved = x != mouse.x || y != mouse.y;
        break;
    }
    case 0x09:
        define_cursor(mouse, in, seg);
        break;
    case 0x0F:
        mouse.mickeys_x = static_cast<std::int16_t>(in.x.cx);
        mouse.mickeys_y = static_cast<std::int16_t>(in.x.dx);
        break;
    case 0x10: // the conditional-off area: accepted; the pointer is drawn outside video memory
    default:
        break;
    }
    // The window draws the pointer: a change of its look is a change of the screen.  A hidden
    // pointer put somewhere else changes nothing on it (the reset before a mode switch must not
    // wake a front to look at the screen the switch is about to clear).
    const bool shown = mouse.visible >= 0;
    if (was_shown != shown || (shown && (was_x != mouse.x || was_y != mouse.y || moved)) || function == 0x09)
        video_changed(m);
}

} // namespace

void mouse_driver(REGS& in, REGS& out, SREGS* seg) {
    Machine& m = machine();
    MouseDriver& mouse = m.hardware.mouse;
    const unsigned function = in.x.ax;
    const bool query = function == 3 || function == 5 || function == 6;
    std::uint32_t seq = query ? input_poll() : 0;
    if (!mouse.present) {
        // nobody answers the interrupt: the registers come back as they went in, so a reset
        // reads AX = 0 (its own function number)
        return;
    }
    std::uint32_t answered = seq;
    answer(mouse, function, in, out, seg, answered);
    if (query) input_read(PollKind::Mouse, answered);
}

} // namespace zelvane
