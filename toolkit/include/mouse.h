// Thin wrappers around the mouse driver (int 33h): each fills the shared request record, makes
// one driver call and, for the queries, copies the reply into globax..globdx.
#pragma once
#include "dos.h"

extern union REGS inregs, outregs;
extern short globax, globbx, globcx, globdx;

// 32-word cursor shapes: 16 words of screen mask, then 16 of cursor mask, bit 15 leftmost.
extern unsigned short MouseCur1[32]; // hourglass, drawn by inversion
extern unsigned short MouseCur4[32]; // pointing hand, white outline, black inside

void reset_mouse(void); // globax: 0 when no driver answered
void show_mouse(void);
void hide_mouse(void);
int monitor_mouse(void);     // globbx buttons, globcx x, globdx y; returns globdx
int push_button(int button); // globax buttons, globbx presses since the last query, globcx/globdx where
void release_button(int button, int hor, int ver); // the same for releases; hor and ver are not used
void put_mouse(int mousex, int mousey);
void max_hor(int min, int max);
void max_ver(int min, int max);
void max_ver_hor(int left, int top, int right, int bottom);
// Installs a 32-word shape with its hot spot; the table goes to the driver as ES:DX.
void setcursor(int XHotSpot, int YHotSpot, const unsigned short* shape_tables);
void mouse_move_ratio(int ratio);
void hidden_area(int left, int top, int right, int bottom);
