// MButton: a push button with a caption that posts its hint to the status bar when the
// pointer comes in, tracks a press while the left button is held, and runs its action F
// when the button is released over it.
#pragma once
#include "mobj.h"

#include <string>

class MButton : public MObj {
  public:
    // name is the caption, idname the object's name, stat the hint; k = 0 posts no hints.
    MButton(int x, int y, int w, int h, const char* name, const char* idname, const char* stat, int k);
    ~MButton() override = default;

    void GetFocus() override; // the pressed look
    void UnFocus() override;  // the raised look
    int Process() override;
    const char* Nameof() override { return "button"; }
    virtual int F() { return 1; } // the action; its result is the step's

    // Hides MObj::GetMes: a button's "message" is its hint.  The event loop reads MObj's.
    const char* GetMes() const { return status.c_str(); }
    int GetBS() const { return BS; }

  protected:
    std::string status;
    std::int16_t sm;    // 1: post the hint at the next entry
    std::int16_t trans; // 1: post hints at all
    std::int16_t BS;    // 1 while drawn pressed during tracking
    std::string topic;

  private:
    void Draw(bool pressed);
};
