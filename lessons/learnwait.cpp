// The learner wait: polls the keyboard and the mouse until a fresh left press or Esc, then either
// goes on (with the advance click sound) or plays the exit button's press and leaves.
#include "learnwait.h"

#include <cstdlib>

#include "bios.h"
#include "dos.h"
#include "graphics.h"
#include "hz.h"
#include "mouse.h"
#include "mouseclick.h"
#include "songs.h"
#include "winx.h"

void* icon = nullptr;

namespace {

constexpr int kEsc = 0x011B;
constexpr int kIconX = 553, kIconY = 386;
const char kExitLabel[] = "\xCD\xCB\xA1\xA1\xB3\xF6"; // 退　出

bool onexitbutton(int x, int y) {
    return 540 < x && x < 600 && 380 < y && y < 445;
}

void pressedlook() {
    w95hzclickedabutton(540, 380, 600, 445, 0, "", 0);
    if (icon) putimage(kIconX, kIconY, icon, COPY_PUT);
    disp_hz(546, 427, kExitLabel, 0);
}

void normallook() {
    w95hzbutton(540, 380, 600, 445, 0, "", 0);
    if (icon) putimage(kIconX, kIconY, icon, COPY_PUT);
    disp_hz(546, 427, kExitLabel, 0);
}

void farewell() {
    if (snd != 1) {
        endsong();
        run_command("s water.dat >nul");
    }
}

[[noreturn]] void leaveforclick() {
    hide_mouse();
    pressedlook();
    show_mouse();
    delay(500);
    hide_mouse();
    farewell(); // the splash plays while the button is shown pressed
    normallook();
    show_mouse();
    delay(500);
    hide_mouse();
    closegraph();
    std::exit(0);
}

[[noreturn]] void leaveforesc() {
    pressedlook(); // the pointer is not hidden first
    show_mouse();
    delay(500);
    hide_mouse();
    normallook();
    show_mouse();
    delay(500);
    hide_mouse();
    farewell(); // the splash plays after the button has popped back
    closegraph();
    std::exit(0);
}

} // namespace

void saveicon(void) {
    icon = std::malloc(imagesize(kIconX, kIconY, kIconX + 35, kIconY + 36));
    if (icon) getimage(kIconX, kIconY, kIconX + 35, kIconY + 36, icon);
}

void learnerwait(unsigned opening_pause_ms) {
    // The wait begins here, before its pause: presses made earlier (the click that ended the
    // last wait) are forgotten, one made during the pause counts, held or already released.
    forgetclicks();
    if (opening_pause_ms) delay(opening_pause_ms);
    int keya = 0;
    int x = 0, y = 0;
    for (;;) {
        keya = bioskey(1);
        if (keya == kEsc) {
            monitor_mouse(); // Esc with the pointer resting on the exit button is a click on it
            x = globcx;
            y = globdx;
            break;
        }
        if (keya != 0) bioskey(0);    // a stray key must not hide a later Esc
        if (leftclick(&x, &y)) break; // where the press was made, wherever the pointer is now
    }
    // The Esc that leaves the lesson is taken out of the buffer: left there, the menu the lesson
    // returns to would read it as its own Esc and end as well.
    if (keya == kEsc) bioskey(0);
    if (onexitbutton(x, y)) leaveforclick(); // tested after an Esc too
    if (keya == kEsc) leaveforesc();
    if (snd != 1) run_command("s kyrl.dat >nul");
}

void leavelesson(int byesc) {
    if (byesc) leaveforesc();
    leaveforclick();
}

void waitleftup(void) {
    do {
        monitor_mouse();
    } while (globbx & 1);
}
