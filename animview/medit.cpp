// The one-line text field: activation by the mouse, the keys while active, and the cursor
// that blinks by counting the field's steps.
#include "medit.h"
#include "app.h"

#include <algorithm>
#include <bios.h>
#include <cstring>
#include <graphics.h>

namespace {

// Whole BIOS key words: scan code in the high byte, character in the low one. Backspace and Enter
// carry a character, so Key must match them before its default case would insert them.
constexpr int kBackspace = 0x0E08;
constexpr int kEnter = 0x1C0D;
constexpr int kHome = 0x4700;
constexpr int kLeft = 0x4B00;
constexpr int kRight = 0x4D00;
constexpr int kEnd = 0x4F00;

// The cursor moves by the width of one byte drawn alone.
int byte_width(char c) {
    const char one[2] = {c, 0};
    return Length(one);
}

} // namespace

// The width holds a 3-pixel margin and one cell beyond the text: with num 10 and 8-pixel letters,
// 8 * 11 + 3 = 91. The buffer starts zeroed with one byte more than number, so a cut default still
// ends in NUL.
MEdit::MEdit(int x1, int y1, int num, EDITTYPE edittype, const char* defedit, const char* idname)
    : MObj(x1, y1, textwidth("A") * (num + 1) + 3, 22, idname), editbuffer(std::max(num, 0) + 1, '\0'),
      number(static_cast<std::int16_t>(std::max(num, 0))), type(edittype) {
    // a default longer than the field is cut to what the field holds
    if (defedit) std::strncpy(editbuffer.data(), defedit, number);
    firstrun = 1;
    curcount = 0;
    cx = static_cast<std::int16_t>(X + Length(editbuffer.data()) + 3);
    idex = static_cast<std::int16_t>(std::strlen(editbuffer.data()));
    curflag = 0;
    TransMes(MES_INACTIVE, nullptr, 0);
}

void MEdit::UnFocus() {
    Mouse m(1);
    setcolor(0);
    rectangle(X, Y, X + W - 1, Y + H - 1);
    setfillstyle(SOLID_FILL, 15);
    bar(X + 1, Y + 1, X + W - 2, Y + H - 2);
    Write(editbuffer.data(), X + 3, Y, 0);
}

void MEdit::ShowCursor() {
    Mouse m;
    const bool near = cx - 30 < m.x() && m.x() < cx + 30 && Y - 30 < m.y() && m.y() < Y + 50;
    if (near) m.MouseOff();
    // White in exclusive-or inverts the pixels, so only a second call at the same cx restores
    // them. Copy mode must come back afterwards, or later lines would invert too.
    setcolor(15);
    setwritemode(XOR_PUT);
    line(cx, Y + 2, cx, Y + 18);
    line(cx - 1, Y + 2, cx - 1, Y + 18);
    setwritemode(COPY_PUT);
    if (near) m.MouseOn();
}

int MEdit::Process() {
    Mouse m;
    if (firstrun) {
        firstrun = 0;
        UnFocus();
        return 1;
    }
    auto inside_at = [this](int x, int y) { return x >= X && x <= X + W - 1 && y >= Y && y <= Y + H - 1; };
    auto strictly_at = [this](int x, int y) { return x > X && x < X + W - 1 && y > Y && y < Y + H - 1; };
    // A click too quick for the state to show it counts where the driver saw its press and
    // its release, as the buttons take it.
    Mouse::Click click{};
    const bool quick = m.lf() && Mouse::QuickClick(click);
    if (Mes == MES_INACTIVE) {
        const bool held = m.lp() && strictly_at(m.x(), m.y());
        const bool tapped =
            quick && strictly_at(click.press_x, click.press_y) && strictly_at(click.release_x, click.release_y);
        if (!held && !tapped) return 1;
        // the click is the field's now: its release must not open the field again later
        Mouse::ForgetClicks();
        TransMes(MES_ACTIVE, nullptr, 0);
        UnFocus();
        return 1;
    }
    if (Mes == MES_ACTIVE) {
        if ((m.lp() && !inside_at(m.x(), m.y())) || (quick && !inside_at(click.press_x, click.press_y))) {
            TakeTypedKeys();
            TransMes(MES_INACTIVE, nullptr, 0);
            UnFocus();
            return 1;
        }
        if (quick) Mouse::ForgetClicks(); // a click on the active field changes nothing
    }
    GetFocus();
    return 1;
}

void MEdit::TakeTypedKeys() {
    // bioskey(1) peeks, bioskey(0) removes the key. Mes is tested again each round because Enter
    // deactivates the field; keys typed after it stay queued.
    while (Mes == MES_ACTIVE && bioskey(1) != 0)
        Key(bioskey(0) & 0xFFFF);
}

int MEdit::Condition(int key) {
    return (key & 0xFF) != 0;
}

void MEdit::GetFocus() {
    Mouse m;
    if (bioskey(1) == 0) {
        if (curcount++ > 30) { // every 32 steps of an active field
            curcount = 0;
            curflag = !curflag;
            ShowCursor();
        }
        return;
    }
    // Key's cursor moves erase with the first ShowCursor and draw with the second, so the cursor
    // has to be on screen beforehand.
    if (curflag == 0) {
        ShowCursor();
        curflag = 1;
    }
    Key(bioskey(0) & 0xFFFF);
}

// Clears the inside of the field and writes the text again.
void MEdit::Redraw(bool hide_pointer) {
    setfillstyle(SOLID_FILL, 15);
    bar(X + 1, Y + 1, X + W - 2, Y + H - 2);
    Mouse m;
    const bool strictly = m.x() > X && m.x() < X + W - 1 && m.y() > Y && m.y() < Y + H - 1;
    const bool hide = hide_pointer && strictly;
    if (hide) m.MouseOff();
    Write(editbuffer.data(), X + 3, Y, 0);
    if (hide) m.MouseOn();
}

void MEdit::Key(int key) {
    char* text = editbuffer.data();
    const int size = static_cast<int>(std::strlen(text));
    switch (key) {
    case kBackspace: {
        if (idex == 0) return;
        const char gone = text[idex - 1];
        // The count includes the NUL: "abcd" with idex 2 moves 3 bytes down by one, giving "acd".
        // This overwrites the deleted byte, whose width is still needed, hence the copy in gone.
        std::memmove(text + idex - 1, text + idex, size - idex + 1);
        ShowCursor();
        --idex;
        cx = static_cast<std::int16_t>(cx - byte_width(gone));
        Redraw(false);
        ShowCursor();
        return;
    }
    case kEnter:
        // inactive again; not redrawn, so the cursor stays as it is drawn
        TransMes(MES_INACTIVE, nullptr, 0);
        return;
    case kHome:
        ShowCursor();
        idex = 0;
        cx = static_cast<std::int16_t>(X + 3);
        ShowCursor();
        return;
    case kLeft:
        ShowCursor();
        --idex;
        // At the start of the text idex is -1 here, so cx stays put and the next line restores 0.
        if (idex >= 0) cx = static_cast<std::int16_t>(cx - byte_width(text[idex]));
        if (idex < 0) idex = 0;
        ShowCursor();
        return;
    case kRight:
        ShowCursor();
        ++idex;
        // With size 3 and idex already 3, the increment gives 4: cx is left alone and idex falls
        // back to 3.
        if (idex <= size) cx = static_cast<std::int16_t>(cx + byte_width(text[idex - 1]));
        idex = static_cast<std::int16_t>(std::min<int>(idex, size));
        ShowCursor();
        return;
    case kEnd:
        ShowCursor();
        idex = static_cast<std::int16_t>(size);
        cx = static_cast<std::int16_t>(X + Length(text) + 3);
        ShowCursor();
        return;
    default:
        // every other key with a character is taken, control characters too
        if (Condition(key) == 0 || size >= number) return;
        // As size is below number, the shifted NUL lands at size + 1, at most the buffer's last
        // index.
        std::memmove(text + idex + 1, text + idex, size - idex + 1);
        text[idex] = static_cast<char>(key & 0xFF);
        ShowCursor();
        Redraw(true);
        ++idex;
        cx = static_cast<std::int16_t>(cx + byte_width(text[idex - 1]));
        ShowCursor();
        return;
    }
}
