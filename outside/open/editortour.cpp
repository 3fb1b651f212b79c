// open: the first lesson, a tour of the editor that the demonstration uses.  Each screen shows a
// picture of the editor with the part it explains outlined, and asks for a click on that part:
// the right click turns the outline green and goes on, another shows a hint and waits again.
// The exit button or Esc leaves at any screen; the last screen sends the learner on to the
// demonstration.
#include "graphics.h"
#include "hz.h"
#include "lessonscreen.h"
#include "bmp.h"
#include "screens.h"
#include "songs.h"
#include "taskwait.h"
#include "zelvane/progress.h"

namespace {

const char kPictureTitle[] = "\xC8\xFD\xCE\xAC\xB1\xE0\xBC\xAD\xC6\xF7"; // 三维编辑器
const char kRightButton[] = "\xD3\xD2\xBC\xFC\xCA\xC7\xC8\xA1\xCF\xFB\xA3\xAC\xC7\xEB\xD3\xC3\xD7\xF3"
                            "\xBC\xFC\xA1\xA3";      // 右键是取消，请用左键。
const char kWellDone[] = "\xB6\xD4\xC1\xCB\xA3\xA1"; // 对了！
const char kStep[] = "\xB5\xDA", kOf[] = "\xB2\xBD\xA3\xAC\xB9\xB2", kSteps[] = "\xB2\xBD"; // 第 步，共 步

constexpr int kLineX = 40;
constexpr int kLineY[3] = {70, 95, 120};
constexpr int kTaskY = 150, kHintY = 185, kProgressY = 260;
constexpr int kGlossaryY = 452;                  // under the picture window and the exit button, across the screen
constexpr int kOutline = 13, kOutlineRight = 10; // light magenta, then light green

bool anywhere(const Part& p) {
    return p.x == 0 && p.y == 0 && p.mx == 0 && p.my == 0;
}

// A command's row in the column reaches one pixel round its word, into the gaps between the
// words: a click there is on the command.
Part clickable(const Part& p) {
    if (!p.menu_row) return p;
    return {p.x - 1, p.y - 1, p.mx + 1, p.my + 1, true};
}

bool inside(const Part& p, int x, int y) {
    const Part r = clickable(p);
    return anywhere(p) || (r.x <= x && x <= r.mx && r.y <= y && y <= r.my);
}

// Two pixels wide, on the part's edge and one outside it; round a command's word one pixel in
// the gaps between the words, so that no stroke of it (nor of its neighbours) is covered.
void outline(const Part& p, int color) {
    if (anywhere(p)) return;
    setcolor(color);
    const Part r = clickable(p);
    rectangle(r.x, r.y, r.mx, r.my);
    if (!p.menu_row) rectangle(p.x - 1, p.y - 1, p.mx + 1, p.my + 1);
}

// The progress line, "第３步，共１４步", drawn in color (7 erases it).
void progress(int number, int color) {
    char n[5], total[5];
    fullwidthnumber(n, number);
    fullwidthnumber(total, kScreens);
    textpieces(kLineX, kProgressY, {kStep, n, kOf, total, kSteps}, color);
}

const char* shownhint = nullptr;

void hint(const char* text, int color) {
    if (shownhint) erasetext(kLineX, kHintY, shownhint);
    shownhint = text;
    if (text) disp_hz(kLineX, kHintY, text, static_cast<char>(color));
}

void drawscreen(const Screen* previous, const Screen& screen, int number) {
    if (previous) {
        for (int i = 0; i < 3; ++i)
            if (previous->lines[i]) erasetext(kLineX, kLineY[i], previous->lines[i]);
        erasetext(kLineX, kTaskY, previous->task);
        if (previous->glossary) erasetext(kLineX, kGlossaryY, previous->glossary);
        progress(number - 1, 7);
    }
    hint(nullptr, 0);
    picturewindow(kPictureTitle);
    showbmp(screen.picture, 304, 172);
    outline(screen.part, kOutline);
    for (int i = 0; i < 3; ++i)
        if (screen.lines[i]) disp_hz(kLineX, kLineY[i], screen.lines[i], 4);
    disp_hz(kLineX, kTaskY, screen.task, 1);
    progress(number, 8);
    if (screen.glossary) disp_hz(kLineX, kGlossaryY, screen.glossary, 1);
    zelvane::progress_screen(zelvane::Lesson::Open, number, kScreens);
}

// Waits until the learner clicks the part with the left button; leaving is the wait's own.
void dotask(const Screen& screen) {
    for (;;) {
        int x = 0, y = 0;
        const int pressed = lessonclick(&x, &y);
        if (pressed == RIGHT_PRESS) {
            hint(kRightButton, 4);
        } else if (inside(screen.part, x, y)) {
            outline(screen.part, kOutlineRight);
            hint(kWellDone, 2);
            clicksound();
            holdmoment(400); // the green outline stays a moment before the next screen
            return;
        } else {
            hint(screen.hint, 4);
            zelvane::progress_wrong_try();
        }
    }
}

} // namespace

int main(int argc, char* argv[]) {
    startlesson(argc, argv, "xm.dat");
    captionpanel(215, 240);

    const Screen* previous = nullptr;
    for (int i = 0; i < kScreens; ++i) {
        drawscreen(previous, screens[i], i + 1);
        dotask(screens[i]);
        previous = &screens[i];
    }

    zelvane::progress_lesson_finished();
    endsong();
    return 0; // graphics stay on: the launcher rebuilds its screen
}
