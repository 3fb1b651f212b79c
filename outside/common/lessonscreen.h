// What the package's own lessons ("open" and "ending") draw alike: their start up to the first
// screen, the demonstration's title window, its picture window and exit button, a caption panel
// in its style, the click that rewards a right answer, and numbers written in full-width digits.
#pragma once
#include <initializer_list>

// A lesson's start: the launcher's arguments checked, the font opened (the program ends when it
// cannot be), graphics on, the mouse reset with the hand pointer, the lesson's song started and
// the title frame drawn.
void startlesson(int argc, char* argv[], const char* song);

// The title window over the whole screen, then the exit button with its icon saved.
void lessonframe(void);

// The picture window at (300, 150)-(559, 392), empty, and the exit button drawn again over the
// corner the window paints.
void picturewindow(const char* title);

// The exit button in its raised look, with its icon and label.
void exitbutton(void);

// The caption panel's outline from (30, 50): dark left and top edges, a white right edge down to
// right_bottom and a white bottom edge slanting from there to (30, left_bottom).
void captionpanel(int right_bottom, int left_bottom);

// The advance click ("s kyrl.dat >nul"), only with sound on.
void clicksound(void);

// The GB2312 full-width digits of n (0 to 99) into out, which holds at least 5 bytes.
void fullwidthnumber(char* out, int n);

// Texts drawn one after another on a line from (x, y), in colour.
void textpieces(int x, int y, std::initializer_list<const char*> texts, int color);

// Draws a text again in the face colour 7, which removes it (the glyphs set only their dots).
void erasetext(int x, int y, const char* text);
