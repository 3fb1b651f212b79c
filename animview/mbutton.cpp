// The push button: its two looks, its hint for the status bar and its press tracking.
#include "mbutton.h"
#include "app.h"
#include "mapp.h"

#include <graphics.h>

MButton::MButton(int x, int y, int w, int h, const char* name, const char* idname, const char* stat, int k)
    : MObj(x, y, w, h, idname), status(stat ? stat : ""), sm(1), trans(static_cast<std::int16_t>(k)), BS(0),
      topic(name ? name : "") {
    firstrun = 1;
}

// The caption does not move when pressed: only its white shadow goes.
void MButton::Draw(bool pressed) {
    const int x1 = X, y1 = Y, x2 = X + W - 1, y2 = Y + H - 1;
    const int cx = x1 + (x2 - x1) / 2;
    const int cy = y1 + (y2 - y1) / 2;
    const int half = 4 * static_cast<int>(topic.size()); // a GB2312 character: 2 bytes, 16 pixels
    Mouse m;
    m.MouseOff();
    setfillstyle(SOLID_FILL, 7);
    bar(x1, y1, x2, y2);
    setcolor(pressed ? 0 : 7);
    line(x1, y1, x2 - 1, y1);
    line(x1, y1, x1, y2 - 1);
    setcolor(pressed ? 8 : 15);
    line(x1 + 1, y1 + 1, x2 - 2, y1 + 1);
    line(x1 + 1, y1 + 1, x1 + 1, y2 - 2);
    setcolor(pressed ? 7 : 0);
    line(x2, y1, x2, y2);
    line(x1, y2, x2, y2);
    setcolor(pressed ? 15 : 8);
    line(x2 - 1, y1 + 1, x2 - 1, y2 - 1);
    line(x1 + 1, y2 - 1, x2 - 1, y2 - 1);
    if (!pressed) Write(topic.c_str(), cx - half, cy - 8, 15);
    Write(topic.c_str(), cx - half - 1, cy - 9, 0);
    m.MouseOn();
}

void MButton::GetFocus() {
    Draw(true);
}

void MButton::UnFocus() {
    Draw(false);
}

int MButton::Process() {
    Mouse m;
    if (firstrun) {
        firstrun = 0;
        UnFocus();
        return 1;
    }
    if (Mes == MES_SLEEP) return 1;
    if (Mes == MES_DELETE) return MES_DELETE;
    auto holds = [this](int x, int y) { return x >= X && x <= X + W - 1 && y >= Y && y <= Y + H - 1; };
    auto inside = [&holds, &m] { return holds(m.x(), m.y()); };
    auto post_hint = [this] {
        if (sm && trans && MApp::Application)
            if (MObj* bar = MApp::Application->GetObj("STATUSBAR")) bar->TransMes(MES_SHOW, status.data(), 0);
        sm = 0;
    };
    // A click too quick for the state to show it (pressed and released since the last look) is
    // judged by where the driver saw the press and the release, wherever the pointer is now.
    Mouse::Click click{};
    if (m.lf() && Mouse::QuickClick(click) && holds(click.press_x, click.press_y) &&
        holds(click.release_x, click.release_y)) {
        Mouse::ForgetClicks();
        // the hint of a pointer that came in with the click goes first: what the action tells
        // the status bar must not be replaced by it at the next step
        if (inside()) post_hint();
        GetFocus();
        UnFocus();
        return F();
    }
    if (!inside()) {
        sm = 1;
        return 1;
    }
    post_hint();
    // The state of the moment counts, not a press event: a button held down outside and
    // brought in starts tracking too.  The loop gets no step until the button is up.
    if (!m.lp()) return 1;
    GetFocus();
    BS = 1;
    m.Reset();
    while (m.lp()) {
        if (!inside() && BS == 1) {
            UnFocus();
            BS = 0;
        } else if (inside() && BS == 0) {
            GetFocus();
            BS = 1;
        }
        m.Reset();
    }
    // Where the driver recorded the release decides, not the loop's last look: a move off the
    // button and the release can both land between two looks.
    bool released_inside = BS == 1;
    if (Mouse::QuickClick(click)) released_inside = holds(click.release_x, click.release_y);
    Mouse::ForgetClicks(); // the press and release just tracked are no quick click as well
    if (BS == 1) UnFocus();
    BS = 0;
    return released_inside ? F() : 1;
}
