// The waits of the package's own lessons ("open", "ending") and of the opening ("play"), kept in
// one place.  Each reacts to a mouse press that the driver counted after the wait began,
// wherever the button is now, at the place the driver recorded for that press: a quick tap
// counts, and a button still held from the screen before counts for nothing.
#pragma once

enum { LEFT_PRESS = 1, RIGHT_PRESS = 2 };

// Starts a wait: the presses counted so far are forgotten.
void beginwait(void);

// Waits for a press of the left or the right button and returns which, with where it was
// pressed.  A left press on the exit button, or Esc, leaves the lesson as the learner wait does
// (Esc with the pointer resting on the button as a click on it); other keys are taken out of the
// buffer as they come, so that a stray key does not hide a later Esc.
int taskclick(int* x, int* y);

// One task wait from its beginning: the presses so far forgotten, the pointer shown while the
// learner chooses and hidden again, then which button was pressed, and where, as taskclick says.
int lessonclick(int* x, int* y);

// Holds what the screen shows for ms milliseconds with the pointer shown (a pressed button, a
// green outline), before the lesson draws over it.
void holdmoment(int ms);

// Presses of the right button counted since the last look (the mouse globals stay as they are).
int rightpresses(void);

// Whether a key (taken out of the buffer) or a press of either button came since the wait began.
int keyorclick(void);
