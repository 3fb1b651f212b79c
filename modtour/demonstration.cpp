// modtour: the modelling demonstration.  A fixed script of 35 screens, each a screenshot of the
// editor with up to three caption lines; the learner advances with a left click and may leave at
// any wait through the exit button or Esc.
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "dos.h"
#include "graphics.h"
#include "hz.h"
#include "learnwait.h"
#include "lessonstart.h"
#include "mouse.h"
#include "pcx.h"
#include "bmp.h"
#include "songs.h"
#include "winx.h"
#include "zelvane/progress.h"

namespace {

// One screen: its caption lines, its screenshot and the order of its drawing operations:
// E erases the previous lines, C draws this step's lines, W redraws the picture window,
// P shows the screenshot.
struct Step {
    const char* lines[3];
    const char* picture;
    const char* order;
};

// Two lines end with the code AC F2, which the font holds at row 12, cell 82.
constexpr Step script[] = {
    //  1 我们先来学习制作 / 立方体。请看我 / 的示例。+AC F2
    {{"\xCE\xD2\xC3\xC7\xCF\xC8\xC0\xB4\xD1\xA7\xCF\xB0\xD6\xC6\xD7\xF7",
      "\xC1\xA2\xB7\xBD\xCC\xE5\xA1\xA3\xC7\xEB\xBF\xB4\xCE\xD2", "\xB5\xC4\xCA\xBE\xC0\xFD\xA1\xA3\xAC\xF2"},
     nullptr,
     "C"},
    //  2 首先，在３Ｄ编辑器 / 中选择ＣＲＥＡＴＥ。
    {{"\xCA\xD7\xCF\xC8\xA3\xAC\xD4\xDA\xA3\xB3\xA3\xC4\xB1\xE0\xBC\xAD\xC6\xF7",
      "\xD6\xD0\xD1\xA1\xD4\xF1\xA3\xC3\xA3\xD2\xA3\xC5\xA3\xC1\xA3\xD4\xA3\xC5\xA1\xA3", nullptr},
     "1.dat",
     "ECWP"},
    //  3 再选ＢＯＸ。
    {{"\xD4\xD9\xD1\xA1\xA3\xC2\xA3\xCF\xA3\xD8\xA1\xA3", nullptr, nullptr}, "2.dat", "ECWP"},
    //  4 然后，用鼠标指向 / ＴＯＰ区。
    {{"\xC8\xBB\xBA\xF3\xA3\xAC\xD3\xC3\xCA\xF3\xB1\xEA\xD6\xB8\xCF\xF2", "\xA3\xD4\xA3\xCF\xA3\xD0\xC7\xF8\xA1\xA3",
      nullptr},
     "3.dat",
     "ECWP"},
    //  5 画出一个框。+AC F2
    {{"\xBB\xAD\xB3\xF6\xD2\xBB\xB8\xF6\xBF\xF2\xA1\xA3\xAC\xF2", nullptr, nullptr}, "5.dat", "ECWP"},
    //  6 然后画出一个长度， / 当做立方体的厚度。
    {{"\xC8\xBB\xBA\xF3\xBB\xAD\xB3\xF6\xD2\xBB\xB8\xF6\xB3\xA4\xB6\xC8\xA3\xAC",
      "\xB5\xB1\xD7\xF6\xC1\xA2\xB7\xBD\xCC\xE5\xB5\xC4\xBA\xF1\xB6\xC8\xA1\xA3", nullptr},
     "7.dat",
     "ECWP"},
    //  7 就生成一个立方体， / 再给它取个名字。
    {{"\xBE\xCD\xC9\xFA\xB3\xC9\xD2\xBB\xB8\xF6\xC1\xA2\xB7\xBD\xCC\xE5\xA3\xAC",
      "\xD4\xD9\xB8\xF8\xCB\xFC\xC8\xA1\xB8\xF6\xC3\xFB\xD7\xD6\xA1\xA3", nullptr},
     "8.dat",
     "ECWP"},
    //  8 你的第一个三维造型 / 就摆在眼前了。
    {{"\xC4\xE3\xB5\xC4\xB5\xDA\xD2\xBB\xB8\xF6\xC8\xFD\xCE\xAC\xD4\xEC\xD0\xCD",
      "\xBE\xCD\xB0\xDA\xD4\xDA\xD1\xDB\xC7\xB0\xC1\xCB\xA1\xA3", nullptr},
     "9.dat",
     "ECP"},
    //  9 现在，咱们来个稍微 / 复杂一点的。
    {{"\xCF\xD6\xD4\xDA\xA3\xAC\xD4\xDB\xC3\xC7\xC0\xB4\xB8\xF6\xC9\xD4\xCE\xA2",
      "\xB8\xB4\xD4\xD3\xD2\xBB\xB5\xE3\xB5\xC4\xA1\xA3", nullptr},
     "a1.dat",
     "WECP"},
    // 10 先选ＣＲＥＡＴＥ，
    {{"\xCF\xC8\xD1\xA1\xA3\xC3\xA3\xD2\xA3\xC5\xA3\xC1\xA3\xD4\xA3\xC5\xA3\xAC", nullptr, nullptr}, "a1.dat", "WECP"},
    // 11 然后选ＬＳＰＨ－ / ＡＲＥ。
    {{"\xC8\xBB\xBA\xF3\xD1\xA1\xA3\xCC\xA3\xD3\xA3\xD0\xA3\xC8\xA3\xAD", "\xA3\xC1\xA3\xD2\xA3\xC5\xA1\xA3", nullptr},
     "a2.dat",
     "WECP"},
    // 12 接着按ＳＭＯＯＴＨ。
    {{"\xBD\xD3\xD7\xC5\xB0\xB4\xA3\xD3\xA3\xCD\xA3\xCF\xA3\xCF\xA3\xD4\xA3\xC8\xA1\xA3", nullptr, nullptr},
     "a3.dat",
     "WECP"},
    // 13 在ＴＯＰ区画一个圆。
    {{"\xD4\xDA\xA3\xD4\xA3\xCF\xA3\xD0\xC7\xF8\xBB\xAD\xD2\xBB\xB8\xF6\xD4\xB2\xA1\xA3", nullptr, nullptr},
     "a4.dat",
     "WPEC"},
    // 14 给这个三维造型 / 取个名字。
    {{"\xB8\xF8\xD5\xE2\xB8\xF6\xC8\xFD\xCE\xAC\xD4\xEC\xD0\xCD", "\xC8\xA1\xB8\xF6\xC3\xFB\xD7\xD6\xA1\xA3", nullptr},
     "a5.dat",
     "WPEC"},
    // 15 这时就可以在ＵＳＥＲ / 区出现一个球。
    {{"\xD5\xE2\xCA\xB1\xBE\xCD\xBF\xC9\xD2\xD4\xD4\xDA\xA3\xD5\xA3\xD3\xA3\xC5\xA3\xD2",
      "\xC7\xF8\xB3\xF6\xCF\xD6\xD2\xBB\xB8\xF6\xC7\xF2\xA1\xA3", nullptr},
     "a6.dat",
     "WPEC"},
    // 16 选择Ｌｉｇｈｔｓ，
    {{"\xD1\xA1\xD4\xF1\xA3\xCC\xA3\xE9\xA3\xE7\xA3\xE8\xA3\xF4\xA3\xF3\xA3\xAC", nullptr, nullptr}, "a8.dat", "WPEC"},
    // 17 再选择Ｏｍｎｉ，
    {{"\xD4\xD9\xD1\xA1\xD4\xF1\xA3\xCF\xA3\xED\xA3\xEE\xA3\xE9\xA3\xAC", nullptr, nullptr}, "a9.dat", "WPEC"},
    // 18 再选ＣＲＥＡＴＥ，
    {{"\xD4\xD9\xD1\xA1\xA3\xC3\xA3\xD2\xA3\xC5\xA3\xC1\xA3\xD4\xA3\xC5\xA3\xAC", nullptr, nullptr}, "a7.dat", "WPEC"},
    // 19 在球体的旁边建立 / 一个光源。
    {{"\xD4\xDA\xC7\xF2\xCC\xE5\xB5\xC4\xC5\xD4\xB1\xDF\xBD\xA8\xC1\xA2", "\xD2\xBB\xB8\xF6\xB9\xE2\xD4\xB4\xA1\xA3",
      nullptr},
     "a11.dat",
     "WPEC"},
    // 20 再点取ＳＰＯＴ / 建立点光源。
    {{"\xD4\xD9\xB5\xE3\xC8\xA1\xA3\xD3\xA3\xD0\xA3\xCF\xA3\xD4", "\xBD\xA8\xC1\xA2\xB5\xE3\xB9\xE2\xD4\xB4\xA1\xA3",
      nullptr},
     "a12.dat",
     "WPEC"},
    // 21 这时出现点光源。
    {{"\xD5\xE2\xCA\xB1\xB3\xF6\xCF\xD6\xB5\xE3\xB9\xE2\xD4\xB4\xA1\xA3", nullptr, nullptr}, "a13.dat", "WPEC"},
    // 22 点取ＳＵＲＦＡＣＥ / 再按ＭＡＴＥＲＩＡＬ
    {{"\xB5\xE3\xC8\xA1\xA3\xD3\xA3\xD5\xA3\xD2\xA3\xC6\xA3\xC1\xA3\xC3\xA3\xC5",
      "\xD4\xD9\xB0\xB4\xA3\xCD\xA3\xC1\xA3\xD4\xA3\xC5\xA3\xD2\xA3\xC9\xA3\xC1\xA3\xCC", nullptr},
     "a14.dat",
     "WPEC"},
    // 23 选ＣＨＯＯＳＥ / 在材质中选ＧＯＬＤ
    {{"\xD1\xA1\xA3\xC3\xA3\xC8\xA3\xCF\xA3\xCF\xA3\xD3\xA3\xC5",
      "\xD4\xDA\xB2\xC4\xD6\xCA\xD6\xD0\xD1\xA1\xA3\xC7\xA3\xCF\xA3\xCC\xA3\xC4", nullptr},
     "a15.dat",
     "WPEC"},
    // 24 再选ＡＳＳＩＧＮ
    {{"\xD4\xD9\xD1\xA1\xA3\xC1\xA3\xD3\xA3\xD3\xA3\xC9\xA3\xC7\xA3\xCE", nullptr, nullptr}, "a17.dat", "WPEC"},
    // 25 选ＯＢＪＥＣＴ， / 来定义物体
    {{"\xD1\xA1\xA3\xCF\xA3\xC2\xA3\xCA\xA3\xC5\xA3\xC3\xA3\xD4\xA3\xAC", "\xC0\xB4\xB6\xA8\xD2\xE5\xCE\xEF\xCC\xE5",
      nullptr},
     "a18.dat",
     "WPEC"},
    // 26 再选择ＣＡＭＥＲＡ
    {{"\xD4\xD9\xD1\xA1\xD4\xF1\xA3\xC3\xA3\xC1\xA3\xCD\xA3\xC5\xA3\xD2\xA3\xC1", nullptr, nullptr}, "a20.dat", "WPEC"},
    // 27 选ＣＲＥＡＴＥ，
    {{"\xD1\xA1\xA3\xC3\xA3\xD2\xA3\xC5\xA3\xC1\xA3\xD4\xA3\xC5\xA3\xAC", nullptr, nullptr}, "a21.dat", "WPEC"},
    // 28 来建立一个摄象机
    {{"\xC0\xB4\xBD\xA8\xC1\xA2\xD2\xBB\xB8\xF6\xC9\xE3\xCF\xF3\xBB\xFA", nullptr, nullptr}, "a22.dat", "WPEC"},
    // 29 就会出现摄象机。
    {{"\xBE\xCD\xBB\xE1\xB3\xF6\xCF\xD6\xC9\xE3\xCF\xF3\xBB\xFA\xA1\xA3", nullptr, nullptr}, "a23.dat", "WPEC"},
    // 30 按ＦＯＶ
    {{"\xB0\xB4\xA3\xC6\xA3\xCF\xA3\xD6", nullptr, nullptr}, "a24.dat", "WPEC"},
    // 31 在ＵＳＥＲ中按键盘 / 上的Ｃ，再调整
    {{"\xD4\xDA\xA3\xD5\xA3\xD3\xA3\xC5\xA3\xD2\xD6\xD0\xB0\xB4\xBC\xFC\xC5\xCC",
      "\xC9\xCF\xB5\xC4\xA3\xC3\xA3\xAC\xD4\xD9\xB5\xF7\xD5\xFB", nullptr},
     "a25.dat",
     "WPEC"},
    // 32 这时就会出现调整 / 好的造型了。
    {{"\xD5\xE2\xCA\xB1\xBE\xCD\xBB\xE1\xB3\xF6\xCF\xD6\xB5\xF7\xD5\xFB",
      "\xBA\xC3\xB5\xC4\xD4\xEC\xD0\xCD\xC1\xCB\xA1\xA3", nullptr},
     "a26.dat",
     "WPEC"},
    // 33 下面按ＲＥＮＤ－ / ＥＲＥＲ，
    {{"\xCF\xC2\xC3\xE6\xB0\xB4\xA3\xD2\xA3\xC5\xA3\xCE\xA3\xC4\xA3\xAD", "\xA3\xC5\xA3\xD2\xA3\xC5\xA3\xD2\xA3\xAC",
      nullptr},
     "a27.dat",
     "WPEC"},
    // 34 按ＲＥＮＤＥＲ / ＶＩＥＷ，
    {{"\xB0\xB4\xA3\xD2\xA3\xC5\xA3\xCE\xA3\xC4\xA3\xC5\xA3\xD2", "\xA3\xD6\xA3\xC9\xA3\xC5\xA3\xD7\xA3\xAC", nullptr},
     "a28.dat",
     "WPEC"},
    // 35 就会看到经过渲染 / 的三维造型了。
    {{"\xBE\xCD\xBB\xE1\xBF\xB4\xB5\xBD\xBE\xAD\xB9\xFD\xE4\xD6\xC8\xBE",
      "\xB5\xC4\xC8\xFD\xCE\xAC\xD4\xEC\xD0\xCD\xC1\xCB\xA1\xA3", nullptr},
     nullptr,
     "EC"},
};
static_assert(sizeof script / sizeof script[0] == 35);

const char kTitle[] = "Zelvane\xA3\xAD\xA3\xAD\xC8\xFD\xCE\xAC\xB6\xAF\xBB\xAD\xD6\xC6\xD7\xF7\xBD\xCC\xD1\xA7"
                      "\xC8\xED\xBC\xFE\xB3\xF5\xBC\xB6\xC6\xAA"; // Zelvane－－三维动画制作教学软件初级篇
const char kPictureTitle[] = "\xC8\xFD\xCE\xAC\xD6\xC6\xD7\xF7\xCA\xBE\xC0\xFD"; // 三维制作示例
const char kExitLabel[] = "\xCD\xCB\xA1\xA1\xB3\xF6";                            // 退　出
constexpr int kLineY[3] = {70, 100, 130};

// The demonstration's wait pauses a second before it polls: the script moves at most a step a second.
void pressakeyormouse() {
    learnerwait(1000);
}

void pictureWindow() {
    w95hzwindow(300, 150, 559, 392, kPictureTitle, 0, 0);
}

void drawlines(const Step& step, int color) {
    for (int i = 0; i < 3; ++i)
        if (step.lines[i]) disp_hz(70, kLineY[i], step.lines[i], color);
}

void runstep(const Step* previous, const Step& step, int number) {
    for (const char* op = step.order; *op; ++op) {
        switch (*op) {
        case 'E':
            if (previous) drawlines(*previous, 7);
            break;
        case 'C':
            drawlines(step, 4);
            break;
        case 'W':
            pictureWindow();
            break;
        case 'P':
            if (step.picture) showbmp(step.picture, 304, 172);
            break;
        }
    }
    zelvane::progress_screen(zelvane::Lesson::Modtour, number, static_cast<int>(std::size(script)));
    show_mouse();
    pressakeyormouse();
    hide_mouse();
}

} // namespace

int main(int argc, char* argv[]) {
    lessonargs(argc, argv);
    palette_changed = 1;

    if (!Openlib()) quit();
    lessongraphics();

    reset_mouse();
    setcursor(0, 0, MouseCur1);
    startsong("xm.dat");

    w95hzwindow(1, 1, 638, 478, kTitle, 0, 0);
    pictureWindow();
    showpcx("rabit.dat", 10, 230);

    setcursor(0, 0, MouseCur1);
    show_mouse();
    delay(1000);
    hide_mouse();
    setcursor(0, 0, MouseCur4);

    w95hzbutton(540, 380, 600, 445, 0, "", 0);
    disp_hz(546, 427, kExitLabel, 0);
    showbmp("exit.tdn", 553, 386);
    saveicon();

    setcolor(8);
    line(50, 50, 50, 220);
    line(50, 50, 240, 50);
    setcolor(15);
    line(240, 50, 240, 170);
    line(240, 170, 50, 220);

    const Step* previous = nullptr;
    int number = 0;
    for (const Step& step : script) {
        runstep(previous, step, ++number);
        previous = &step;
    }

    zelvane::progress_lesson_finished();
    endsong();
    return 0; // graphics stay on: the launcher rebuilds its screen
}
