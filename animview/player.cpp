// animview: the animation player.  One window with a field for the name of an FLI file and
// two buttons: the first plays the file full-screen in the 320x200 256-colour mode until a
// key and ends the program, the second ends it at once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app.h"
#include "bios.h"
#include "fli.h"
#include "graphics.h"
#include "mapp.h"
#include "mbutton.h"
#include "medit.h"
#include "mtext.h"
#include "zelvane/progress.h"

// The video mode in force just before playback (the 640x480 mode of the graphics start-up).
std::int16_t ivmode;

// The play button.
class myMButton : public MButton {
  public:
    myMButton(int x, int y, int w, int h, const char* text, const char* idname, const char* sta)
        : MButton(x, y, w, h, text, idname, sta, 1) {}
    int F() override;
};

// The quit button.
class mMButton : public MButton {
  public:
    mMButton(int x, int y, int w, int h, const char* text, const char* idname, const char* sta)
        : MButton(x, y, w, h, text, idname, sta, 1) {}
    int F() override;
};

namespace {

// Zelvane三维动画制作教学－－动画播放器
const char* const kTitle = "Zelvane\xC8\xFD\xCE\xAC\xB6\xAF\xBB\xAD\xD6\xC6\xD7\xF7\xBD\xCC\xD1\xA7"
                           "\xA3\xAD\xA3\xAD\xB6\xAF\xBB\xAD\xB2\xA5\xB7\xC5\xC6\xF7";

// Why a name cannot be played, as the status bar says it, followed by the name.
struct Refusal {
    int code;
    const char* text;
};

constexpr Refusal refusals[] = {
    {FLI_CANNOT_OPEN, "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\xA3\xBA"}, // 无法打开文件：
    {FLI_CANNOT_READ, "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\xA3\xBA"}, // 无法打开文件：
    {FLI_NOT_FLI, "\xB2\xBB\xCA\xC7"
                  "FLI"
                  "\xB6\xAF\xBB\xAD\xCE\xC4\xBC\xFE\xA3\xBA"}, // 不是FLI动画文件：
    {FLI_DAMAGED, "FLI"
                  "\xB6\xAF\xBB\xAD\xCE\xC4\xBC\xFE\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xBA"}, // FLI动画文件已损坏：
    {FLI_NO_MEMORY, "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3\xA3\xBA"},                       // 内存不足：
};
// 请输入.FLI文件名
const char* const kNoName = "\xC7\xEB\xCA\xE4\xC8\xEB.FLI\xCE\xC4\xBC\xFE\xC3\xFB";

// The status bar keeps showing the text it is given, so the message lives here.
char message[80];

// Puts the reason in red into the status bar at its next step; the window stays.
void refuse(const char* name, int code) {
    const char* text = refusals[0].text;
    for (const Refusal& r : refusals)
        if (r.code == code) text = r.text;
    if (*name)
        std::snprintf(message, sizeof message, "%s%s", text, name);
    else
        std::snprintf(message, sizeof message, "%s", kNoName);
    MApp::Application->GetObj("STATUSBAR")->TransMes(MES_SHOW, message, 0);
}

} // namespace

int myMButton::F() {
    Mouse m(1);
    auto* field = static_cast<MEdit*>(MApp::Application->GetObj("E1"));
    field->TakeTypedKeys();
    const char* name = field->GetEdit();

    // the file is read and checked once, here: a name that would not play is told in the
    // window instead of ending the program
    fli_file* animation = nullptr;
    if (const int fault = fli_open(name, &animation); fault != FLI_OK) {
        refuse(name, fault);
        return 1;
    }

    Write(name, 310, 110, 15);
    ivmode = static_cast<std::int16_t>(dos_get_vmode());
    dos_set_vmode(0x13);
    if (dos_get_vmode() == 0x13) {
        // a key typed into the window earlier must not end the animation before it starts
        while (bioskey(1))
            bioskey(0);
        zelvane::progress_playing(name);
        fli_play_file(animation);
        zelvane::progress_playing(nullptr);
        fli_close(animation);
        dos_set_vmode(ivmode);
        closegraph();
        std::exit(0);
    }
    fli_close(animation);
    return 1; // the mode was not taken: the window stays and the pointer comes back
}

int mMButton::F() {
    closegraph();
    std::exit(0);
}

int main() {
    registerbgidriver(EGAVGA_driver);
    MApp app(0);
    app.Paint(kTitle);
    // 开始播放, 开始播放.FLI
    app.Add(*new myMButton(220, 150, 230, 30, "\xBF\xAA\xCA\xBC\xB2\xA5\xB7\xC5", "B1",
                           "\xBF\xAA\xCA\xBC\xB2\xA5\xB7\xC5.FLI"));
    // 退出播放, 退出播放.FLI
    app.Add(*new mMButton(220, 230, 230, 30, "\xCD\xCB\xB3\xF6\xB2\xA5\xB7\xC5", "B2",
                          "\xCD\xCB\xB3\xF6\xB2\xA5\xB7\xC5.FLI"));
    // 输入.FLI文件:
    app.Add(*new MText(150, 205, "T1", "\xCA\xE4\xC8\xEB.FLI\xCE\xC4\xBC\xFE:\n", 0));
    app.Add(*new MEdit(270, 200, 20, TEXT, "3d.FLI", "E1"));
    return app.Process();
}
