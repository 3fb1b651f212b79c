// What every object of the player uses besides its own class: the two text writers and the
// measure of a text, the mouse snapshot, and the end-of-list object that closes the graphics.
// The application itself (MApp) is in mapp.h.
#pragma once
#include "mobj.h"

#include <cstdint>

// Write a text of Latin bytes (8x8 font, 8 pixels) and GB2312 characters (16x16 glyphs from
// the font stream, 16 pixels) with its top left at (x, y); returns x after the last character.
// The signed overload plots pixels and takes every byte from 0x80 as a lead byte; the unsigned
// one writes display memory through the VGA's write mode 2 and takes bytes from 0xA2.
int Write(const char* p, int x, int y, int color);
int Write(const unsigned char* p, int x, int y, int color);
// The pixel width of a text: 16 for a GB2312 character, the 8x8 font's width for other bytes.
int Length(const char* p);

// A snapshot of the mouse driver.  Mouse(f) also hides the pointer and, when f is not 0,
// shows it again when the snapshot goes: the driver counts hides and shows, so these nest.
class Mouse {
  public:
    Mouse();
    explicit Mouse(int f);
    ~Mouse();
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    void Reset();
    int x() const { return X; }
    int y() const { return Y; }
    int lf() const { return (BS & 1) == 0; }
    int lp() const { return (BS & 1) != 0; }
    int rf() const { return (BS & 2) == 0; }
    int rp() const { return (BS & 2) != 0; }
    void MouseOn();
    void MouseOff();

    // A quick click: a press and its release of the left button that the driver counted between
    // two looks of an object, at the positions it recorded.  Reading the driver's records clears
    // them and every button looks at every step, so what was read is kept here for all objects
    // until one takes it or a new press replaces it.  A release whose press was never seen (a
    // button held since before the player's mouse reset) makes no click.
    struct Click {
        int press_x, press_y, release_x, release_y;
    };
    // Reads the records into what is kept; true with the click when a press and its release are.
    static bool QuickClick(Click& click);
    // Forgets what is kept and what the driver counted: the click has been acted on, or a held
    // button has been tracked to its release.
    static void ForgetClicks();

  private:
    std::int16_t X = 0, Y = 0, BS = 0;
    std::int16_t flag = 0;
};

// Appended by the application's destructor: as the last object of the list it goes last,
// and with it the graphics mode.
class MLast : public MObj {
  public:
    MLast(int x, int y, int w, int h, const char* idname) : MObj(x, y, w, h, idname) {}
    ~MLast() override;
    void GetFocus() override {}
    void UnFocus() override {}
    int Process() override { return 1; }
    const char* Nameof() override { return "mlast"; }
};
