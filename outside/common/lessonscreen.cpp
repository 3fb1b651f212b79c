// The lessons' common start and screen: the demonstration's windows and exit button, and a
// caption panel drawn the way the demonstration draws its own.
#include "lessonscreen.h"

#include <cstring>

#include "bmp.h"
#include "dos.h"
#include "graphics.h"
#include "hz.h"
#include "learnwait.h"
#include "lessonstart.h"
#include "mouse.h"
#include "songs.h"
#include "winx.h"

namespace {

const char kTitle[] = "Zelvane\xA3\xAD\xA3\xAD\xC8\xFD\xCE\xAC\xB6\xAF\xBB\xAD\xD6\xC6\xD7\xF7\xBD\xCC\xD1\xA7"
                      "\xC8\xED\xBC\xFE\xB3\xF5\xBC\xB6\xC6\xAA"; // Zelvane－－三维动画制作教学软件初级篇
const char kExitLabel[] = "\xCD\xCB\xA1\xA1\xB3\xF6";             // 退　出

} // namespace

void startlesson(int argc, char* argv[], const char* song) {
    lessonargs(argc, argv);
    // The font is opened before the switch to graphics, so a failure ends the program while the
    // screen is still in its starting mode.
    if (!Openlib()) quit();
    lessongraphics();

    reset_mouse();
    setcursor(0, 0, MouseCur4);
    startsong(song);

    lessonframe();
}

void lessonframe(void) {
    w95hzwindow(1, 1, 638, 478, kTitle, 0, 0);
    w95hzbutton(540, 380, 600, 445, 0, "", 0);
    disp_hz(546, 427, kExitLabel, 0);
    showbmp("exit.tdn", 553, 386);
    // Must follow showbmp: the saved picture is what exitbutton later puts back at the same place
    // without reading the file again.
    saveicon();
}

void exitbutton(void) {
    w95hzbutton(540, 380, 600, 445, 0, "", 0);
    // With no saved picture the button still gets its face and label.
    if (icon) putimage(553, 386, icon, COPY_PUT);
    disp_hz(546, 427, kExitLabel, 0);
}

void picturewindow(const char* title) {
    w95hzwindow(300, 150, 559, 392, title, 0, 0);
    exitbutton();
}

void captionpanel(int right_bottom, int left_bottom) {
    setcolor(8);
    line(30, 50, 30, left_bottom);
    line(30, 50, 285, 50);
    setcolor(15);
    line(285, 50, 285, right_bottom);
    line(285, right_bottom, 30, left_bottom);
}

void clicksound(void) {
    // A value of 1 in snd means silence; any other value lets the click play.
    if (snd != 1) run_command("s kyrl.dat >nul");
}

// Each digit is the byte pair A3, B0 + digit: 10 becomes A3 B1 A3 B0 and the terminator, five
// bytes in all. Below 10 no leading zero is written.
void fullwidthnumber(char* out, int n) {
    int i = 0;
    if (n >= 10) {
        out[i++] = '\xA3';
        out[i++] = static_cast<char>(0xB0 + n / 10 % 10);
    }
    out[i++] = '\xA3';
    out[i++] = static_cast<char>(0xB0 + n % 10);
    out[i] = '\0';
}

void erasetext(int x, int y, const char* text) {
    disp_hz(x, y, text, 7);
}

void textpieces(int x, int y, std::initializer_list<const char*> texts, int color) {
    for (const char* t : texts) {
        disp_hz(x, y, t, static_cast<char>(color));
        // Two bytes make one character, 17 pixels wide here: "10" in full width is four bytes and
        // moves x by 34. Single-byte text would be spaced wrongly.
        x += 17 * static_cast<int>(std::strlen(t) / 2);
    }
}
