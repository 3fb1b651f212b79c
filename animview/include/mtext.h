// MText: a static text of one or more lines, each ended by a CR or LF, drawn once.
#pragma once
#include "mobj.h"

#include <string>

class MText : public MObj {
  public:
    // fast = 1 draws through the display-memory writer, 0 plots pixels.
    MText(int x, int y, const char* idname, const char* text1, int fast);
    ~MText() override = default;

    void GetFocus() override { UnFocus(); }
    void UnFocus() override;
    int Process() override;
    const char* Nameof() override { return "mtext"; }

    void TextColor(int c) { color = static_cast<std::int16_t>(c); }
    int TextColor() const { return color; }

  protected:
    std::int16_t fastput;
    std::int16_t color;
    std::string text;
};
