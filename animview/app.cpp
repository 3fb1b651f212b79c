// The player's text routines, its mouse snapshot and the end-of-list object.  The glyphs come
// from the application's font stream, one seek and one 32-byte read per character.
#include "app.h"
#include "mapp.h"

#include <array>
#include <cstdint>
#include <dos.h>
#include <graphics.h>

namespace {

using Glyph = std::array<unsigned char, 32>; // 16 rows of 2 bytes, leftmost pixel in bit 7

constexpr unsigned kVideoSegment = 0xA000;
constexpr int kBytesPerLine = 80;

// A record that lies past the end of the font, or a read that fails, draws nothing.
bool fetch_glyph(int row, int column, Glyph& glyph) {
    std::ifstream& hz = MApp::HZ;
    if (!hz.is_open()) return false;
    const std::int32_t offset = (static_cast<std::int32_t>(row) * 94 + column) * 32;
    hz.seekg(offset, std::ios::beg);
    hz.read(reinterpret_cast<char*>(glyph.data()), glyph.size());
    const bool whole = hz.gcount() == static_cast<std::streamsize>(glyph.size());
    hz.clear(); // a short read must not spoil the characters after it
    return whole;
}

// A byte that is not part of a GB2312 character goes through the 8x8 font.
int write_single(char c, int x, int y) {
    const char one[2] = {c, 0};
    outtextxy(x, y, one);
    return x + textwidth(one);
}

void plot_glyph(const Glyph& glyph, int x, int y, int color) {
    for (int r = 0; r < 16; ++r)
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 8; ++i)
                if (glyph[2 * r + k] & (0x80 >> i)) putpixel(x + 8 * k + i, y + r, color);
}

// Write mode 2: the colour goes to every pixel of the byte whose bit-mask bit is set, the
// others keep what the latches loaded by the read hold.  Bytes off the screen are skipped,
// so a glyph near an edge neither wraps onto the next line nor leaves display memory.
void poke_glyph(const Glyph& glyph, int x, int y, int color) {
    const int column = (x >= 0 ? x : x - 7) / 8; // the 8-pixel column that holds x
    for (int r = 0; r < 16; ++r) {
        const int line = y + r;
        if (line < 0 || line >= 480) continue;
        for (int k = 0; k < 2; ++k) {
            if (column + k < 0 || column + k >= kBytesPerLine) continue;
            const auto address = static_cast<unsigned>(line * kBytesPerLine + column + k);
            outport(0x3CE, 0x0205);
            (void)peekb(kVideoSegment, address);
            outportb(0x3CE, 8);
            outportb(0x3CF, glyph[2 * r + k]);
            pokeb(kVideoSegment, address, static_cast<unsigned char>(color));
        }
    }
}

// Both writers share the walk over the text; they differ in the lead-byte rule and in how a
// glyph reaches the screen.
template <typename Draw> int write_text(const unsigned char* p, int x, int y, int color, int first_lead, Draw draw) {
    setcolor(color);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    int row = 0;
    bool pending = false;
    for (; *p; ++p) {
        if (*p < first_lead) {
            // a single byte between the two halves leaves the pending half alone
            x = write_single(static_cast<char>(*p), x, y);
            continue;
        }
        if (!pending) {
            row = (*p - 0xA1) & 0x7F;
            pending = true;
            continue;
        }
        pending = false;
        Glyph glyph{};
        if (fetch_glyph(row, (*p - 0xA1) & 0x7F, glyph)) draw(glyph, x, y, color);
        x += 16;
    }
    return x; // a lead byte still pending at the end is dropped
}

void mouse_driver(int function, REGS& out, unsigned short bx = 0) {
    REGS in{};
    in.x.ax = static_cast<unsigned short>(function);
    in.x.bx = bx;
    int86(0x33, &in, &out);
}

// The left button's press and release as far as the looks have read them.
struct KeptClick {
    bool pressed = false, released = false;
    int press_x = 0, press_y = 0, release_x = 0, release_y = 0;
};
KeptClick kept;

} // namespace

int Write(const char* p, int x, int y, int color) {
    return write_text(reinterpret_cast<const unsigned char*>(p), x, y, color, 0x80, plot_glyph);
}

int Write(const unsigned char* p, int x, int y, int color) {
    bool poked = false;
    x = write_text(p, x, y, color, 0xA2, [&poked](const Glyph& glyph, int gx, int gy, int c) {
        poke_glyph(glyph, gx, gy, c);
        poked = true;
    });
    if (poked) {
        // back to write mode 0 with every bit enabled, as the graphics library expects
        outport(0x3CE, 0x0005);
        outport(0x3CE, 0xFF08);
    }
    return x;
}

int Length(const char* p) {
    int width = 0;
    for (; *p; ++p) {
        // a lead byte at the very end counts as a single byte: half its character, so that
        // stepping over a two-byte character one byte at a time adds up to its width
        if (static_cast<unsigned char>(*p) >= 0xA2 && p[1] != 0) {
            width += 16;
            ++p;
            continue;
        }
        const char one[2] = {*p, 0};
        width += textwidth(one);
    }
    return width;
}

Mouse::Mouse() {
    Reset();
}

Mouse::Mouse(int f) : flag(static_cast<std::int16_t>(f)) {
    Reset();
    MouseOff();
}

Mouse::~Mouse() {
    if (flag) MouseOn();
}

void Mouse::Reset() {
    REGS out{};
    mouse_driver(3, out);
    BS = static_cast<std::int16_t>(out.x.bx);
    X = static_cast<std::int16_t>(out.x.cx);
    Y = static_cast<std::int16_t>(out.x.dx);
}

void Mouse::MouseOn() {
    REGS out{};
    mouse_driver(1, out);
}

void Mouse::MouseOff() {
    REGS out{};
    mouse_driver(2, out);
}

bool Mouse::QuickClick(Click& click) {
    // The press record first: a press counted in it, with the button up by the time the release
    // record is read, has been released before that read, and the release record then holds
    // the position of that release.
    REGS press{}, release{};
    mouse_driver(5, press, 0);
    mouse_driver(6, release, 0);
    const bool down = (release.x.ax & 1) != 0;
    if (press.x.bx > 0) {
        kept.pressed = true;
        kept.press_x = static_cast<std::int16_t>(press.x.cx);
        kept.press_y = static_cast<std::int16_t>(press.x.dx);
        kept.released = false;
    }
    if (kept.pressed && !kept.released && !down) {
        kept.released = true;
        kept.release_x = static_cast<std::int16_t>(release.x.cx);
        kept.release_y = static_cast<std::int16_t>(release.x.dx);
    }
    if (!kept.pressed || !kept.released) return false;
    click = {kept.press_x, kept.press_y, kept.release_x, kept.release_y};
    return true;
}

void Mouse::ForgetClicks() {
    REGS out{};
    mouse_driver(5, out, 0);
    mouse_driver(6, out, 0);
    kept = {};
}

MLast::~MLast() {
    closegraph();
}
