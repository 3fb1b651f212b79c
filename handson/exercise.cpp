// handson: the hands-on exercise.  A few screens of explanation, then the learner drags a box in
// the TOP view and a line for its thickness; the result is shown and the player is started.
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "bios.h"
#include "bmp.h"
#include "dos.h"
#include "graphics.h"
#include "hz.h"
#include "learnwait.h"
#include "lessonstart.h"
#include "mouse.h"
#include "mouseclick.h"
#include "pcx.h"
#include "songs.h"
#include "winx.h"
#include "zelvane/progress.h"

// The anchor (last left press), the last drawn crosshair or band end, and the box as drawn.
int winx1, winy1, bkx1, bkx2;
int winx2, winy2, bky1, bky2;
int ax1, ay1; // handed to release_button, which reports through globcx/globdx instead

namespace {

struct Caption {
    const char* lines[2];
};

constexpr Caption captions[] = {
    //  1 嘿，伙计！ / 既然你已经迫不及待地
    {"\xBA\xD9\xA3\xAC\xBB\xEF\xBC\xC6\xA3\xA1",
     "\xBC\xC8\xC8\xBB\xC4\xE3\xD2\xD1\xBE\xAD\xC6\xC8\xB2\xBB\xBC\xB0\xB4\xFD\xB5\xD8"},
    //  2 想试一下身手，那么别怕， / 在这儿试试吧。
    {"\xCF\xEB\xCA\xD4\xD2\xBB\xCF\xC2\xC9\xED\xCA\xD6\xA3\xAC\xC4\xC7\xC3\xB4\xB1\xF0\xC5\xC2\xA3\xAC",
     "\xD4\xDA\xD5\xE2\xB6\xF9\xCA\xD4\xCA\xD4\xB0\xC9\xA1\xA3"},
    //  3 不过，这儿只是给你小试 / 牛刀，真要出徒，还得
    {"\xB2\xBB\xB9\xFD\xA3\xAC\xD5\xE2\xB6\xF9\xD6\xBB\xCA\xC7\xB8\xF8\xC4\xE3\xD0\xA1\xCA\xD4",
     "\xC5\xA3\xB5\xB6\xA3\xAC\xD5\xE6\xD2\xAA\xB3\xF6\xCD\xBD\xA3\xAC\xBB\xB9\xB5\xC3"},
    //  4 经常尝试使用３ＤＳ， / 才会真正学以致用。
    {"\xBE\xAD\xB3\xA3\xB3\xA2\xCA\xD4\xCA\xB9\xD3\xC3\xA3\xB3\xA3\xC4\xA3\xD3\xA3\xAC",
     "\xB2\xC5\xBB\xE1\xD5\xE6\xD5\xFD\xD1\xA7\xD2\xD4\xD6\xC2\xD3\xC3\xA1\xA3"},
    //  5 现在，我们来试一试长方体。 / 假设我们已经选择完ＢＯＸ，
    {"\xCF\xD6\xD4\xDA\xA3\xAC\xCE\xD2\xC3\xC7\xC0\xB4\xCA\xD4\xD2\xBB\xCA\xD4\xB3\xA4\xB7\xBD\xCC\xE5\xA1\xA3",
     "\xBC\xD9\xC9\xE8\xCE\xD2\xC3\xC7\xD2\xD1\xBE\xAD\xD1\xA1\xD4\xF1\xCD\xEA\xA3\xC2\xA3\xCF\xA3\xD8\xA3\xAC"},
    //  6 先用鼠标定位，随便画一个框。 / 由于现在是在ＴＯＰ区中
    {"\xCF\xC8\xD3\xC3\xCA\xF3\xB1\xEA\xB6\xA8\xCE\xBB\xA3\xAC\xCB\xE6\xB1\xE3\xBB\xAD\xD2\xBB\xB8\xF6\xBF\xF2\xA1\xA3",
     "\xD3\xC9\xD3\xDA\xCF\xD6\xD4\xDA\xCA\xC7\xD4\xDA\xA3\xD4\xA3\xCF\xA3\xD0\xC7\xF8\xD6\xD0"},
    //  7 进行三维设计，那么， / 这个框就是长方体的俯视图。
    {"\xBD\xF8\xD0\xD0\xC8\xFD\xCE\xAC\xC9\xE8\xBC\xC6\xA3\xAC\xC4\xC7\xC3\xB4\xA3\xAC",
     "\xD5\xE2\xB8\xF6\xBF\xF2\xBE\xCD\xCA\xC7\xB3\xA4\xB7\xBD\xCC\xE5\xB5\xC4\xB8\xA9\xCA\xD3\xCD\xBC\xA1\xA3"},
    //  8 然后定好长方体的厚度， / 用鼠标定位画一条线。
    {"\xC8\xBB\xBA\xF3\xB6\xA8\xBA\xC3\xB3\xA4\xB7\xBD\xCC\xE5\xB5\xC4\xBA\xF1\xB6\xC8\xA3\xAC",
     "\xD3\xC3\xCA\xF3\xB1\xEA\xB6\xA8\xCE\xBB\xBB\xAD\xD2\xBB\xCC\xF5\xCF\xDF\xA1\xA3"},
    //  9 这时，ＵＳＥＲ区中就会出现 / 刚才所画的三维造型的立体图。
    {"\xD5\xE2\xCA\xB1\xA3\xAC\xA3\xD5\xA3\xD3\xA3\xC5\xA3\xD2\xC7\xF8\xD6\xD0\xBE\xCD\xBB\xE1\xB3\xF6\xCF\xD6",
     "\xB8\xD5\xB2\xC5\xCB\xF9\xBB\xAD\xB5\xC4\xC8\xFD\xCE\xAC\xD4\xEC\xD0\xCD\xB5\xC4\xC1\xA2\xCC\xE5\xCD\xBC\xA1"
     "\xA3"},
    // 10 怎么样，简单吧？其实，只要循序 / 渐进，再复杂的三维造型也会从
    {"\xD4\xF5\xC3\xB4\xD1\xF9\xA3\xAC\xBC\xF2\xB5\xA5\xB0\xC9\xA3\xBF\xC6\xE4\xCA\xB5\xA3\xAC\xD6\xBB\xD2\xAA\xD1\xAD"
     "\xD0\xF2",
     "\xBD\xA5\xBD\xF8\xA3\xAC\xD4\xD9\xB8\xB4\xD4\xD3\xB5\xC4\xC8\xFD\xCE\xAC\xD4\xEC\xD0\xCD\xD2\xB2\xBB\xE1\xB4"
     "\xD3"},
    // 11 你天才的手中制作出来。别犹豫， / 快到３Ｄ的世界中来吧！
    {"\xC4\xE3\xCC\xEC\xB2\xC5\xB5\xC4\xCA\xD6\xD6\xD0\xD6\xC6\xD7\xF7\xB3\xF6\xC0\xB4\xA1\xA3\xB1\xF0\xD3\xCC\xD4\xA5"
     "\xA3\xAC",
     "\xBF\xEC\xB5\xBD\xA3\xB3\xA3\xC4\xB5\xC4\xCA\xC0\xBD\xE7\xD6\xD0\xC0\xB4\xB0\xC9\xA3\xA1"},
    // 12 现在，咱们来调用一个动画播放 / 器来播放做好的．ＦＬＩ文件。
    {"\xCF\xD6\xD4\xDA\xA3\xAC\xD4\xDB\xC3\xC7\xC0\xB4\xB5\xF7\xD3\xC3\xD2\xBB\xB8\xF6\xB6\xAF\xBB\xAD\xB2\xA5\xB7\xC5",
     "\xC6\xF7\xC0\xB4\xB2\xA5\xB7\xC5\xD7\xF6\xBA\xC3\xB5\xC4\xA3\xAE\xA3\xC6\xA3\xCC\xA3\xC9\xCE\xC4\xBC\xFE\xA1"
     "\xA3"},
};
static_assert(sizeof captions / sizeof captions[0] == 12);

const char kTitle[] = "Zelvane\xA3\xAD\xA3\xAD\xC8\xFD\xCE\xAC\xB6\xAF\xBB\xAD\xD6\xC6\xD7\xF7\xBD\xCC\xD1\xA7"
                      "\xC8\xED\xBC\xFE\xB3\xF5\xBC\xB6\xC6\xAA"; // Zelvane－－三维动画制作教学软件初级篇
const char kWorkTitle[] =
    "\xCA\xB5\xCA\xB1\xD6\xC6\xD7\xF7\xA3\xAD\xA3\xAD\xC8\xFD\xCE\xAC\xD4\xEC\xD0\xCD"; // 实时制作－－三维造型
const char kHintTitle[] = "\xD6\xC6\xD7\xF7\xCC\xE1\xCA\xBE\xA3\xBA";                   // 制作提示：
const char kExitLabel[] = "\xCD\xCB\xA1\xA1\xB3\xF6";                                   // 退　出

// The drawing area: the work window's client area, where "top.dat" lies.
constexpr int kLeft = 30, kRight = 290, kTop = 200, kBottom = 420;

void pressakeyormouse() {
    learnerwait(0);
}

void learnerpause() {
    show_mouse();
    pressakeyormouse();
    hide_mouse();
}

void showcaption(int n) {
    if (n > 1) {
        disp_hz(320, 85, captions[n - 2].lines[0], 7);
        disp_hz(320, 105, captions[n - 2].lines[1], 7);
    }
    disp_hz(320, 85, captions[n - 1].lines[0], 5);
    disp_hz(320, 105, captions[n - 1].lines[1], 5);
    zelvane::progress_screen(zelvane::Lesson::Handson, n, static_cast<int>(std::size(captions)));
}

void crosshair(int x, int y) {
    line(x, kTop, x, kBottom);
    line(kLeft, y, kRight, y);
}

void shape(bool box, int x1, int y1, int x2, int y2) {
    if (box)
        rectangle(x1, y1, x2, y2);
    else
        line(x1, y1, x2, y2);
}

// The anchor: where the left button was last pressed.  The press record is read after the button
// state, so a press that the state already shows is always in it; the state stays in
// globbx..globdx.
void takeanchor() {
    int x = 0, y = 0;
    if (leftclick(&x, &y)) {
        winx1 = x;
        winy1 = y;
    }
}

// The loop both drawing steps share: a crosshair follows the pointer while no button is down; the
// left button fixes the anchor and a rubber band follows; its release fixes the shape.  Moving
// figures are drawn and removed in XOR, so nothing is saved under them.
void drawshape(bool box) {
    int flag = 0;       // a band is on screen
    int fg = 0;         // the crosshair has been removed for the drag
    bool cross = false; // a crosshair is on screen (the first one has nothing to remove)
    bool released = false;
    monitor_mouse();
    for (;;) {
        int keya = bioskey(1);
        if (keya == 2) break;      // the one key that ends the step; it stays in the buffer
        if (keya != 0) bioskey(0); // other keys, Esc included, do nothing here

        monitor_mouse();
        takeanchor();
        hide_mouse();
        if (globbx == 0 && (globcx != bkx1 || globdx != bkx2)) {
            setcolor(7);
            setwritemode(XOR_PUT);
            if (cross) crosshair(bkx1, bkx2);
            crosshair(globcx, globdx);
            cross = true;
            bkx1 = globcx;
            bkx2 = globdx;
        }
        if (globbx == 1) {
            if (fg == 0) {
                setcolor(7);
                setwritemode(XOR_PUT);
                if (cross) crosshair(bkx1, bkx2);
                cross = false;
                fg = 1;
            }
            if (globcx != bkx1 || globdx != bkx2) {
                setcolor(15);
                setwritemode(XOR_PUT);
                hide_mouse();
                if (flag == 1) shape(box, winx1, winy1, bkx1, bkx2);
                flag = 1;
                shape(box, winx1, winy1, globcx, globdx);
                show_mouse();
                bkx1 = globcx;
                bkx2 = globdx;
            }
        }
        show_mouse(); // each pass's hide is balanced: the pointer stays as the step found it

        release_button(0, ax1, ay1);
        if (globcx != 0) { // a release has been recorded (with the limits in force its x is >= 30)
            released = true;
            break;
        }
    }
    // Whatever is still on screen of the moving figures goes before the shape is drawn for good.
    setwritemode(XOR_PUT);
    if (cross) {
        setcolor(7);
        crosshair(bkx1, bkx2);
    }
    if (flag == 1) {
        setcolor(15);
        shape(box, winx1, winy1, bkx1, bkx2);
    }
    // A press and its release can both come between two looks at the press record: the shape
    // starts where the press that this release ends was made.
    if (released) takeanchor();
    setwritemode(COPY_PUT);
    setcolor(8);
    shape(box, winx1, winy1, globcx, globdx);
}

} // namespace

void drawbox() {
    hide_mouse(); // the crosshair is the pointer while drawing
    drawshape(true);
}

void drawline() {
    waitleftup();
    reset_mouse();
    max_hor(kLeft, kRight);
    max_ver(kTop, kBottom);
    bkx1 = bkx2 = winx1 = winy1 = 0;
    drawshape(false);
}

void Graphic() {
    if (!Openlib()) quit();
    lessongraphics();
    reset_mouse();
}

int main(int argc, char* argv[]) {
    lessonargs(argc, argv);
    palette_changed = 1;
    Graphic();
    startsong("at.dat");

    cls(5);
    setcolor(8);
    reset_mouse();
    w95hzwindow(1, 1, 638, 478, kTitle, 0, 0);
    w95hzwindow(28, 178, 292, 422, kWorkTitle, 0, 0);
    w95hzbutton(540, 380, 600, 445, 0, "", 0);
    disp_hz(546, 427, kExitLabel, 0);
    showbmp("exit.tdn", 553, 386);
    saveicon();
    showpcx("top.dat", 30, 200);
    showpcx("tu2.dat", 400, 140);
    w95hzwindow(300, 60, 600, 130, kHintTitle, 0, 0);

    for (int n = 1; n <= 7; ++n) {
        showcaption(n);
        learnerpause();
    }

    // The drag begins only once the click that ended the last caption is released.
    waitleftup();
    reset_mouse();
    max_hor(kLeft, kRight);
    max_ver(kTop, kBottom);
    show_mouse();
    drawbox();
    zelvane::progress_box_drawn();

    showcaption(8);
    winx2 = winx1;
    winy2 = winy1;
    bky1 = globcx;
    bky2 = globdx;
    drawline();
    zelvane::progress_thickness_drawn();
    setcolor(7);
    rectangle(winx2, winy2, bky1, bky2);

    // The pointer is free again so that the exit button can be reached.
    max_hor(0, 639);
    max_ver(0, 479);

    showcaption(9);
    w95hzwindow(68, 218, 332, 462, kWorkTitle, 0, 0);
    showpcx("33dd.dat", 68, 238);

    for (int n = 10; n <= 12; ++n) {
        showcaption(n);
        learnerpause();
    }

    zelvane::progress_lesson_finished();
    endsong();
    // The player must not take the release of the click that ended the last caption for a
    // click of its own (its pointer starts at the centre, over its quit button).
    waitleftup();
    run_command("animview.exe");
    return 0; // graphics stay on: the launcher rebuilds its screen
}
