// The application: start-up checks, the window frame, the event loop, the out-of-memory
// handler and the font stream that every text of the player is drawn from.
#include "mapp.h"
#include "mbar.h"

#include <bios.h>
#include <cstdio>
#include <cstdlib>
#include <dos.h>
#include <filesystem>
#include <graphics.h>
#include <new>
#include <strings.h>
#include <unistd.h>
#include <zelvane/host.h>
#include <zelvane/machine.h>

namespace {

// Only a regular file is a font: a FIFO of that name would block the open for ever, and a
// directory or a device is no font either.
void open_regular(std::ifstream& stream, const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) stream.open(path, std::ios::binary);
}

// Data files are opened by their bare names; as on DOS, a name that differs only in letter
// case will do when the exact one is missing.
std::ifstream open_font(const char* name) {
    std::ifstream stream;
    std::error_code ec;
    if (std::filesystem::exists(name, ec)) {
        open_regular(stream, name);
        if (!stream.is_open()) stream.setstate(std::ios::failbit);
        return stream;
    }
    if (const auto matches = zelvane::host::entries_ignoring_case(".", name); !matches.empty()) {
        open_regular(stream, matches.front());
    }
    if (!stream.is_open()) stream.setstate(std::ios::failbit);
    return stream; // still failed when nothing was found
}

} // namespace

std::ifstream MApp::HZ = open_font("hzk16");
MApp* MApp::Application = nullptr;

MApp::MApp(int gd) : MWindowObj(0, 0, 640, 480, "APP"), isok(SUCC) {
    auto fail = [this](const char* message) {
        closegraph();
        std::printf("%s\n", message);
        isok = FAIL;
        std::exit(1);
    };
    int gm = 0;
    initgraph(&gd, &gm, "");
    if (graphresult() < 0) fail("Initalize graphics drivers failure!");
    REGS regs{};
    regs.x.ax = 0;
    int86(0x33, &regs, &regs); // the reset leaves the pointer hidden
    if (regs.x.ax == 0) fail("Mouse driver is not installed!");
    Mouse::ForgetClicks(); // the reset cleared the driver's counts; nothing read before it counts
    if (HZ.fail()) fail("Open Chinese font library Error!");
    Application = this;
    Mes = MES_NORMAL;
    std::set_new_handler(error);
    setrgbpalette(7, 49, 49, 49); // a lighter grey than the card's own
}

MApp::~MApp() {
    // the end-of-list object goes last and closes the graphics after everything else
    Add(*new MLast(0, 0, 0, 0, "NOI"));
    if (Application == this) Application = nullptr;
}

void MApp::Paint(const char* topic) {
    Mouse m;
    const int mx = getmaxx();
    const int my = getmaxy();
    Add(*new MStatus(0, my - 20, mx + 1, 21)); // object 0; it draws itself at its first step

    setfillstyle(SOLID_FILL, 7);
    bar(0, 0, mx, my);
    setcolor(7);
    line(0, 0, mx - 1, 0);
    line(0, 0, 0, my - 1);
    setcolor(15);
    line(1, 1, mx - 2, 1);
    line(1, 1, 1, my - 2);
    setcolor(0);
    line(mx, 0, mx, my);
    line(0, my, mx, my);
    setcolor(8);
    line(mx - 1, 1, mx - 1, my - 1);
    line(1, my - 1, mx - 1, my - 1);

    setfillstyle(SOLID_FILL, 1);
    bar(4, 4, mx - 4, 20);

    // the close box is only drawn: nothing reacts to it
    w95hzbutton(mx - 18, 5, mx - 5, 18, 0, "", 0);
    setcolor(0);
    line(mx - 15, 8, mx - 9, 14);
    line(mx - 14, 8, mx - 8, 14);
    line(mx - 9, 8, mx - 15, 14);
    line(mx - 8, 8, mx - 14, 14);

    if (topic) Write(topic, 6, 3, 15);
    m.MouseOn();
}

int MApp::Process() {
    int i = 0;
    for (;;) {
        if (number == 0) return 0; // nothing left to give a step to
        if (i >= number) i = 0;
        MObj* obj = winobj[i].get();
        const char* name = obj->GetId();
        if (obj->MObj::GetMes() != MES_SLEEP) {
            const int r = obj->Process();
            if (r == MES_DELETE) Del(name);
            if (r == 0 || Mes == MES_QUIT) return 0;
        }
        i = i + 1 < number ? i + 1 : 0;
    }
}

void error() {
    closegraph();
    std::fputs("\a\aSorry,a memory allocation failed\n", stdout);
    std::fflush(stdout);
    dos_fatal_keywait(); // from the window, the test driver or a terminal; never where none can come
    std::exit(1);
}

void w95hzbutton(int x1, int y1, int x2, int y2, int /*color*/, const char* /*caption*/, int /*shadow*/) {
    setfillstyle(SOLID_FILL, 7);
    bar(x1, y1, x2, y2);
    setcolor(7);
    line(x1, y1, x2 - 1, y1);
    line(x1, y1, x1, y2 - 1);
    setcolor(15);
    line(x1 + 1, y1 + 1, x2 - 2, y1 + 1);
    line(x1 + 1, y1 + 1, x1 + 1, y2 - 2);
    setcolor(0);
    line(x2, y1, x2, y2);
    line(x1, y2, x2, y2);
    setcolor(8);
    line(x2 - 1, y1 + 1, x2 - 1, y2 - 1);
    line(x1 + 1, y2 - 1, x2 - 1, y2 - 1);
}
