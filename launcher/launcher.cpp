// tutorix: the launcher, the one program a user starts.  It reads one option, runs the start-up
// program, plays its song and shows the cover with the menu of four lessons; a lesson runs as a
// child program and the menu is built again from scratch when it returns.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bios.h"
#include "bmp.h"
#include "dos.h"
#include "graphics.h"
#include "hz.h"
#include "mouse.h"
#include "mouseclick.h"
#include "songs.h"
#include "winx.h"
#include "zelvane/progress.h"

namespace {

const char* const about_text[] = {
    "Zelvane\xC8\xFD\xCE\xAC\xB6\xAF\xBB\xAD\xD6\xC6\xD7\xF7\xBD\xCC\xD1\xA7 \xB3\xF5\xBC\xB6\xC6\xAA", // Zelvane三维动画制作教学
                                                                                                        // 初级篇
    // 程序编制:Zelvane开发组  美术设计:Zelvane美术组  总策划:Zelvane教研组
    "\xB3\xCC\xD0\xF2\xB1\xE0\xD6\xC6:Zelvane\xBF\xAA\xB7\xA2\xD7\xE9  \xC3\xC0\xCA\xF5\xC9\xE8\xBC\xC6:Zelvane"
    "\xC3\xC0\xCA\xF5\xD7\xE9  \xD7\xDC\xB2\xDF\xBB\xAE:Zelvane\xBD\xCC\xD1\xD0\xD7\xE9",
    // 特别感谢:Zelvane测试组  Zelvane教研组  Zelvane美术组
    "\xCC\xD8\xB1\xF0\xB8\xD0\xD0\xBB:Zelvane\xB2\xE2\xCA\xD4\xD7\xE9  Zelvane\xBD\xCC\xD1\xD0\xD7\xE9  Zelvane"
    "\xC3\xC0\xCA\xF5\xD7\xE9",
    "\xD2\xD4\xBC\xB0\xB6\xD4\xCE\xD2\xC3\xC7\xBD\xF8\xD0\xD0\xCE\xDE\xCB\xBD\xB0\xEF\xD6\xFA\xB5\xC4\xC5\xF3\xD3"
    "\xD1\xC3\xC7.",                   // 以及对我们进行无私帮助的朋友们.
    "Zelvane\xBF\xAA\xB7\xA2\xD7\xE9", // Zelvane开发组
    "",
};

struct Option {
    const char* forms[6];
};
constexpr Option about_forms{{"-about", "/about", "/ABOUT", "-ABOUT"}};
constexpr Option help_forms{{"-?", "/?", "/H", "/h", "/help", "/HELP"}};
constexpr Option nosound_forms{{"-nosound", "-NOSOUND", "/NOSOUND", "/nosound"}};

// Options are compared exactly, letter case included: "/Help" is no option at all.
bool isoption(const char* arg, const Option& option) {
    if (!arg) return false;
    for (const char* form : option.forms)
        if (form && std::strcmp(arg, form) == 0) return true;
    return false;
}

void printline(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void printabout() {
    for (const char* line : about_text)
        printline(line);
}

void printhelp(const char* path) {
    printline("Zelvane 3D Animation Courseware, Beginner's Edition. (C) 1996 Zelvane Development Team.");
    printline("Programmer:Zelvane Development Team,Art designer:Zelvane Art Team.");
    printline("Usage:\n");
    std::printf("%s /H\n", path);
    std::fflush(stdout);
    std::printf("%s /?           This help message.\n", path);
    std::fflush(stdout);
    std::printf("%s /nosound     Disable music & sound playback.\n", path);
    std::fflush(stdout);
}

// The menu: captions, button rectangles, the caption colour of the press feedback, and the
// command lines with and without sound.
struct Entry {
    const char* caption;
    int top, bottom;
    int feedback;
    const char* command;
    const char* quiet_command;
    zelvane::Lesson lesson;
};

constexpr Entry menu[] = {
    {"\xBD\xCC\xD1\xA7\xC6\xAA\xA3\xBA\xC8\xCF\xCA\xB6\xA3\xB3\xA3\xC4\xA3\xD3", 150, 200, 4, "open -wmz",
     "open -wmz -ns", zelvane::Lesson::Open}, // 教学篇：认识３ＤＳ
    {"\xBD\xCC\xD1\xA7\xC6\xAA\xA3\xBA\xD1\xA7\xBB\xE1\xBD\xA8\xC4\xA3\xD0\xCD", 230, 280, 4, "modtour -wmz",
     "modtour -wmz -ns", zelvane::Lesson::Modtour}, // 教学篇：学会建模型
    {"\xCA\xB5\xD3\xC3\xC6\xAA\xA3\xBA\xCA\xB5\xCA\xB1\xD6\xC6\xD7\xF7", 310, 360, 4, "handson -wmz",
     "handson -wmz -ns", zelvane::Lesson::Handson}, // 实用篇：实时制作
    {"\xCA\xB5\xD3\xC3\xC6\xAA\xA3\xBA\xCC\xE2\xC4\xBF\xB2\xE2\xCA\xD4", 390, 440, 11, "ending -wmz", "ending -wmz -ns",
     zelvane::Lesson::Ending}, // 实用篇：题目测试
};
constexpr int kLeft = 200, kRight = 450;
constexpr int kEsc = 0x011B;

// Every way out stops the music first when it plays.
[[noreturn]] void leave(int status) {
    endsong();
    std::exit(status);
}

const Entry* entryat(int x, int y) {
    for (const Entry& entry : menu)
        if (kLeft < x && x < kRight && entry.top < y && y < entry.bottom) return &entry;
    return nullptr;
}

void buildmenu(bool first_pass) {
    if (first_pass && !Openlib()) {
        endsong();
        quit();
    }
    reset_mouse();
    if (globax == 0) {
        std::printf("Mouse Driver not found,exiting...\n");
        leave(1);
    }
    int driver = VGA, mode = VGAHI;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    int errorcode = graphresult();
    if (errorcode != grOk) {
        std::printf("Graphics error:%s\n", grapherrormsg(errorcode));
        std::printf("Check your VGA card.\n");
        std::fflush(stdout);
        endsong();
        dos_fatal_keywait();
        std::exit(1);
    }
    cls(9);
    showbmp("cover.dat", 0, 0);
    hide_mouse();
    for (const Entry& entry : menu)
        w95hzbutton(kLeft, entry.top, kRight, entry.bottom, 4, entry.caption, 0);
    reset_mouse();
    setcursor(0, 0, MouseCur4);
    show_mouse();
}

// Waits for Esc or a fresh left press, and says where that press was made.  The menu only looks
// at Esc: any other key is taken out of the buffer so that it cannot hide a later Esc, nor reach
// the next lesson.  A button still held from the lesson that just ended is not a new choice; a
// quick click that is over before the menu looks is one.
int waitchoice(int* x, int* y) {
    show_mouse();
    forgetclicks();
    for (;;) {
        int keya = bioskey(1);
        if (keya == kEsc) return keya;
        if (keya != 0) bioskey(0);
        if (leftclick(x, y)) return 0;
    }
}

// Keys still waiting when a lesson returns were typed for the lesson: the Esc that left it
// stays in the buffer, and must not end the menu as well.
void forgetkeys() {
    while (bioskey(1) != 0)
        bioskey(0);
}

void pressfeedback(const Entry& entry) {
    hide_mouse();
    w95hzclickedbutton(kLeft, entry.top, kRight, entry.bottom, entry.feedback, entry.caption, 0);
    show_mouse();
    delay(300);
    hide_mouse();
    w95hzbutton(kLeft, entry.top, kRight, entry.bottom, entry.feedback, entry.caption, 0);
    show_mouse();
}

[[noreturn]] void start() {
    bool first_pass = true;
    for (;;) {
        buildmenu(first_pass);
        first_pass = false;
        zelvane::progress_menu();
        const Entry* chosen = nullptr;
        while (!chosen) {
            int x = 0, y = 0;
            if (waitchoice(&x, &y) == kEsc) {
                endsong();
                closegraph();
                std::exit(0);
            }
            chosen = entryat(x, y);
        }
        pressfeedback(*chosen);
        zelvane::progress_lesson_started(chosen->lesson);
        if (snd != 1) {
            endsong();
            run_command(chosen->command);
            startsong("ch.dat");
        } else {
            run_command(chosen->quiet_command);
        }
        zelvane::progress_lesson_ended();
        forgetkeys();
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // only the first argument counts; none at all is like an unknown one
    const char* option = argc > 1 ? argv[1] : nullptr;
    if (isoption(option, about_forms)) {
        printabout();
        std::exit(0);
    }
    if (isoption(option, help_forms)) {
        printhelp(argv[0] ? argv[0] : "");
        std::exit(0);
    }
    if (isoption(option, nosound_forms)) snd = 1;
    run_command("play");
    startsong("ch.dat");
    start();
}
