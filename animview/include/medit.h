// MEdit: a one-line text field.  A click inside makes it active; while active it reads the
// keys and blinks its cursor; Enter or a click outside makes it inactive again.
#pragma once
#include "mobj.h"

#include <vector>

enum EDITTYPE { TEXT = 0, DIGITAL = 1 };

class MEdit : public MObj {
  public:
    // num: the most bytes the text may hold; defedit: the text it starts with.
    MEdit(int x1, int y1, int num, EDITTYPE edittype, const char* defedit, const char* idname);
    ~MEdit() override = default;

    void GetFocus() override; // the active work: keys and the cursor's blink
    void UnFocus() override;  // draws the field and its text, without the cursor
    int Process() override;
    const char* Nameof() override { return "medit"; }
    virtual int Condition(int key); // non-zero when the key may be inserted as a character

    char* GetEdit() { return editbuffer.data(); } // the live text
    // While active: the keys typed and not read yet go into the text now.  A click that ends the
    // typing comes after them, however quickly the hand (or however slowly a busy machine) went.
    void TakeTypedKeys();
    void ShowCursor(); // the cursor is drawn in exclusive-or: a second call removes it

  protected:
    std::vector<char> editbuffer; // number + 1 bytes, the text NUL-terminated
    std::int16_t cx;              // x pixel of the cursor
    std::int16_t idex;            // the cursor as a byte index into the text
    std::int16_t curcount;        // steps since the cursor last blinked
    std::int16_t curflag;         // 1: the cursor is taken to be drawn
    std::int16_t number;
    EDITTYPE type;

  private:
    void Key(int key);
    void Redraw(bool hide_pointer);
};
