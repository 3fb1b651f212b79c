// The control library: stateless drawing routines for buttons, windows and message boxes.
// They keep no state, know nothing of the mouse and leave colour, fill style and text
// justification changed.  Rectangles are (x, y)-(mx, my), both corners inclusive.
#pragma once

// Win95-style controls (every program).  shadowed: 1 dark-grey caption shadow, 2 white, else none.
void cls(int color);
void w95hzbutton(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed);
void w95hzclickedbutton(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed);
void w95hzclickedabutton(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed);
void w95hzwindow(int x, int y, int mx, int my, const char* title, int scrollbar, int modex);
void w95messagebox(const char* title, const char* message, int textcolor, int mode);
void w95button(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed);
void w95clickedbutton(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed);
void shadowtext(int x, int y, const char* text, int color);

// Classic controls and spray effects (library toolkit_classic: the launcher and modtour).
void drawbutton(int x, int y, int mx, int my, int namecolor, const char* name, int shadowed);
void drawfilledbutton(int x, int y, int mx, int my, int color, int namecolor, const char* name, int shadowed);
void drawclickedbutton(int x, int y, int mx, int my, int namecolor, const char* name, int shadowed);
void drawclickedfilledbutton(int x, int y, int mx, int my, int color, int namecolor, const char* name, int shadowed);
void drawhzbutton(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed);
void drawhzclickedbutton(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed);
// The third argument is the bottom (or right) end coordinate, not a length.
void drawvertscrollbar(int x, int y, int length);
void drawhorzscrollbar(int x, int y, int length);
void drawscrollbox(int x, int y);
void drawwindow(int x, int y, int mx, int my, const char* title, int scrollbar);
void drawhzwindow(int x, int y, int mx, int my, const char* title, int scrollbar);
void messagebox(const char* title, const char* message, int textcolor, int mode);
void textfield(int x, int y, int mx, int my);
// Saves the screen rectangle into a new block handed back through menuname (the caller frees it
// with free); when no memory is left, *menuname is null and nothing is saved.
void getmenu(void** menuname, int x, int y, int mx, int my);
// Puts a block saved by getmenu back at (x, y) with putimage mode `type`; a null block does nothing.
void drawmenu(const void* menuname, int x, int y, int type);
void spray(int x, int y, int color);
void multispray(int x, int y);
