// play: the opening the launcher runs in text mode before its menu.  The cover's scene fades in
// from black through the colour registers, its titles appear and the cover stands a moment, about
// a second and a half in all; the screen stays on the cover, so the launcher's menu comes over the
// picture the learner already sees.  Any key (taken out of the buffer, so the menu never sees it)
// or a click skips to the cover at once.  Without a VGA card, the font or the picture there is
// nothing to show, and it returns at once without a word.
#include <cstdio>

#include "bmp.h"
#include "dos.h"
#include "graphics.h"
#include "hz.h"
#include "taskwait.h"

namespace {

const char kScene[] = "play.dat";  // the cover's scene without its titles
const char kCover[] = "cover.dat"; // the same scene with them: the launcher's cover

constexpr int kSkyTop = 9;
constexpr int kFadeSteps = 20, kFadeStepMs = 40; // the scene comes up from black in 0.8 s
constexpr int kCoverMs = 800;                    // then the cover stands, before the menu comes over it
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

// The cover in its full colours, as the launcher is about to show it (the scene alone when the
// cover cannot be read: the launcher then says why).
void showcover() {
    setlevel(kFadeSteps);
    if (FILE* f = dos_fopen(kCover, "rb")) {
        std::fclose(f);
        showbmp(kCover, 0, 0);
    }
}

// Everything after the graphics start; a skip ends it at once on the cover.
void show() {
    for (int i = 0; i < 16; ++i) {
        setpalette(i, i);
        setrgbpalette(i, 0, 0, 0);
    }
    setfillstyle(SOLID_FILL, kSkyTop); // the row above the picture, as under the launcher's cover
    bar(0, 0, 639, 479);
    showbmp(kScene, 0, 0);
    for (int level = 1; level < kFadeSteps; ++level) {
        setlevel(level);
        if (skipped(kFadeStepMs)) return showcover();
    }
    showcover();
    skipped(kCoverMs);
}

} // namespace

int main() {
    beginwait();                // a press from before the opening skips nothing
    if (keyorclick()) return 0; // a key already waiting: skipped before anything is drawn
    // nothing of the font is drawn, but the launcher cannot run without it: then nothing is
    // shown (opened without Openlib, which would say that it is missing)
    fp = dos_fopen("hzk16", "rb");
    if (!fp || !readcolours(kScene)) return 0;
    int driver = VGA, mode = VGAHI;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) return 0;
    show();
    std::fclose(fp);
    return 0; // graphics stay on with the cover, which the launcher's menu comes over
}
