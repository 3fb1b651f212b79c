// MBar, a flat light-grey bar, and MStatus, the bar at the foot of the window that shows in
// red the hint a button posts to it until the next one comes.
#pragma once
#include "mobj.h"

class MBar : public MObj {
  public:
    MBar(int x, int y, int w, int h, const char* idname);
    ~MBar() override = default;
    void GetFocus() override {}
    void UnFocus() override;
    int Process() override;
    const char* Nameof() override { return "mbar"; }
};

class MStatus : public MBar {
  public:
    MStatus(int x, int y, int w, int h);
    ~MStatus() override = default;
    void GetFocus() override; // shows the text that Mp points to
    void UnFocus() override;
    int Process() override;
};
