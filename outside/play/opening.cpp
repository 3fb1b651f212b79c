// play: the opening the launcher runs in text mode before its menu.  The cover's scene fades in
// from black through the colour registers, the title and 初级篇 appear in large letters, the
// picture fades out and the screen returns to text mode, in about four seconds.  Any key (taken
// out of the buffer, so the menu never sees it) or a click skips the rest.  Without a VGA card,
// the font or the picture there is nothing to show, and it returns at once without a word.
#include <cstdio>

#include "bmp.h"
#include "dos.h"
#include "graphics.h"
#include "hz.h"
#include "taskwait.h"

namespace {

// Ｚｅｌｖａｎｅ三维动画制作教学
const char kTitle[] = "\xA3\xDA\xA3\xE5\xA3\xEC\xA3\xF6\xA3\xE1\xA3\xEE\xA3\xE5\xC8\xFD\xCE\xAC\xB6\xAF\xBB\xAD"
                      "\xD6\xC6\xD7\xF7\xBD\xCC\xD1\xA7";
const char kLevel[] = "\xB3\xF5\xBC\xB6\xC6\xAA"; // 初级篇
const char kPicture[] = "play.dat";

// Colours of the cover's palette: the title in gold with a bright rim, the level in white.
constexpr int kBlack = 0, kGold = 10, kGoldShine = 12, kWhite = 15, kLightGrey = 7, kSkyTop = 9;

constexpr int kScale = 2, kCell = 17 * kScale;
constexpr int kFadeSteps = 25, kFadeStepMs = 40, kFadeOutStepMs = 32;
constexpr int kTitleMs = 700, kLevelMs = 1500;
constexpr int kPollMs = 20;

unsigned char target[16][3]; // the picture's colours, 6 bits each

// The picture's 16 colours from its colour table (blue, green, red, unused), as the launcher
// loads them; false when it cannot be read.
bool readcolours(const char* name) {
    FILE* f = dos_fopen(name, "rb");
    if (!f) return false;
    unsigned char header[54 + 64];
    const bool whole = std::fread(header, 1, sizeof header, f) == sizeof header && header[0] == 'B' && header[1] == 'M';
    std::fclose(f);
    if (!whole) return false;
    for (int i = 0; i < 16; ++i) {
        target[i][0] = header[54 + 4 * i + 2] / 4;
        target[i][1] = header[54 + 4 * i + 1] / 4;
        target[i][2] = header[54 + 4 * i] / 4;
    }
    return true;
}

// The colour registers at level / kFadeSteps of the picture's colours.
void setlevel(int level) {
    for (int i = 0; i < 16; ++i)
        setrgbpalette(i, target[i][0] * level / kFadeSteps, target[i][1] * level / kFadeSteps,
                      target[i][2] * level / kFadeSteps);
}

// Pauses, looking for a key or a click every few milliseconds; true when one came.
bool skipped(int ms) {
    for (int waited = 0; waited < ms; waited += kPollMs) {
        if (keyorclick()) return true;
        delay(kPollMs);
    }
    return keyorclick() != 0;
}

// One glyph of the font at kScale times its size, each dot a small square.
void bigglyph(int x, int y, unsigned char lead, unsigned char trail, int color) {
    unsigned char dots[32];
    if (lead < 0xA1 || trail < 0xA1) return;
    if (std::fseek(fp, ((lead - 0xA1) * 94L + (trail - 0xA1)) * 32L, SEEK_SET) != 0) return;
    if (std::fread(dots, 1, sizeof dots, fp) != sizeof dots) return; // a glyph that cannot be read is left out
    setfillstyle(SOLID_FILL, color);
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col)
            if (dots[2 * row + col / 8] & (0x80 >> (col % 8)))
                bar(x + col * kScale, y + row * kScale, x + col * kScale + kScale - 1, y + row * kScale + kScale - 1);
}

// A text in large letters centred on the screen at row y: a black shadow, a rim and the ink, as
// the cover writes its titles.
void bigtext(int y, const char* text, int ink, int rim) {
    int glyphs = 0;
    for (const char* c = text; c[0] && c[1]; c += 2)
        ++glyphs;
    const int left = (640 - glyphs * kCell) / 2;
    for (int layer = 0; layer < 3; ++layer) {
        const int dx = layer == 0 ? kScale + 1 : layer == 1 ? -1 : 0;
        const int color = layer == 0 ? kBlack : layer == 1 ? rim : ink;
        for (int i = 0; i < glyphs; ++i)
            bigglyph(left + i * kCell + dx, y + dx, static_cast<unsigned char>(text[2 * i]),
                     static_cast<unsigned char>(text[2 * i + 1]), color);
    }
}

// Everything after the graphics start; returns early when skipped.
void show() {
    for (int i = 0; i < 16; ++i) {
        setpalette(i, i);
        setrgbpalette(i, 0, 0, 0);
    }
    setfillstyle(SOLID_FILL, kSkyTop); // the row above the picture, as under the launcher's cover
    bar(0, 0, 639, 479);
    showbmp(kPicture, 0, 0);
    for (int level = 1; level <= kFadeSteps; ++level) {
        setlevel(level);
        if (skipped(kFadeStepMs)) return;
    }
    bigtext(28, kTitle, kGold, kGoldShine);
    if (skipped(kTitleMs)) return;
    bigtext(84, kLevel, kWhite, kLightGrey);
    if (skipped(kLevelMs)) return;
    for (int level = kFadeSteps - 1; level >= 0; --level) {
        setlevel(level);
        if (skipped(kFadeOutStepMs)) return;
    }
}

} // namespace

int main() {
    beginwait();                // a press from before the opening skips nothing
    if (keyorclick()) return 0; // a key already waiting: skipped before anything is drawn
    // the font opened without Openlib, which would say that it is missing
    fp = dos_fopen("hzk16", "rb");
    if (!fp || !readcolours(kPicture)) return 0;
    int driver = VGA, mode = VGAHI;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) return 0;
    show();
    closegraph();
    std::fclose(fp);
    return 0;
}
