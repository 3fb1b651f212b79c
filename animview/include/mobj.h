// MObj: the base of every object on the player's screen.  Each object has a rectangle, a name
// and a one-slot mailbox that other objects write with TransMes and the object itself reads
// in its next step of the event loop.
#pragma once
#include <cstdint>
#include <string>

// Message codes held in Mes.  The same number means different things to different classes,
// so each meaning has its own name.
enum {
    MES_NORMAL = 1,      // set by the constructor, and by the status bar after showing its text
    MES_ACTIVE = 9996,   // a text field: active, it reads the keys
    MES_QUIT = 9996,     // the application: the event loop ends after the current step
    MES_INACTIVE = 9997, // a text field: inactive
    MES_SHOW = 9997,     // the status bar: show the text that Mp points to
    MES_SLEEP = 9998,    // the event loop gives the object no step; a button ignores the mouse
    MES_DELETE = 10001   // a button returns it from Process and the event loop deletes it
};

class MObj {
  public:
    MObj(int x, int y, int w, int h, const char* idname);
    virtual ~MObj();

    // The virtual operations keep their slot order: destructor, GetFocus, UnFocus, Process,
    // Nameof, then whatever a class adds.
    virtual void GetFocus() = 0;      // the active look, or the object's active work
    virtual void UnFocus() = 0;       // the resting look
    virtual int Process() = 0;        // one step: 0 ends the loop, 10001 asks to be deleted
    virtual const char* Nameof() = 0; // a short kind name

    int x() const { return X; }
    int y() const { return Y; }
    int w() const { return W; }
    int h() const { return H; }
    void x(int v) { X = static_cast<std::int16_t>(v); }
    void y(int v) { Y = static_cast<std::int16_t>(v); }
    void w(int v) { W = static_cast<std::int16_t>(v); }
    void h(int v) { H = static_cast<std::int16_t>(v); }
    void SetFirst(int f) { firstrun = static_cast<std::int16_t>(f); }

    // A later message overwrites one that was not read yet.
    void TransMes(int l1, void* l2, long l3);
    int GetMes() const { return Mes; }
    const char* GetId() const { return id.c_str(); }

  protected:
    std::int16_t X, Y, W, H;
    std::int16_t length = 0; // part of every object; nothing reads or writes it
    std::string id;
    std::int16_t Mes;
    void* Mp = nullptr;    // message parameter: the status bar reads it as a text
    std::int32_t Lp = 0;   // second parameter: posted, read by nobody
    std::int16_t firstrun; // every control draws itself at its first step and clears it
};
