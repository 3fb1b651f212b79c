// MApp: the player's application, a window that starts graphics, mouse and font, paints the
// full-screen frame with its title bar and status bar, and runs the polling loop that gives
// every object its step in turn.  The text routines, the mouse snapshot and the end-of-list
// object that every object uses live in app.h.
#pragma once
#include "app.h"
#include "mwindow.h"

#include <fstream>

class MApp : public MWindowObj {
  public:
    explicit MApp(int gd); // a failed start-up ends the program with status 1
    ~MApp() override;

    void GetFocus() override {}
    void UnFocus() override {}
    int Process() override; // the event loop; returns 0 when it ends
    const char* Nameof() override { return "mapp"; }
    STATE Save() override { return SUCC; }
    void Restore() override {}
    virtual void Paint(const char* topic);

    STATE isok;

    // The font "hzk16", opened before main runs and kept open for the program's life.
    static std::ifstream HZ;
    static MApp* Application;
};

// The out-of-memory handler the application installs: a message, a key, status 1.
[[noreturn]] void error();

// The raised face of a button (the caption arguments are taken and not drawn).
void w95hzbutton(int x1, int y1, int x2, int y2, int color, const char* caption, int shadow);
