// The learner wait that both lessons end each screen with: a left click goes on, the exit
// button or Esc leaves the lesson.
#pragma once

// Saved image of the exit button's icon at (553, 386), taken when the lesson drew the button;
// null when the block could not be allocated (the icon is then neither saved nor restored).
extern void* icon;

// Saves the exit button's icon into `icon` (allocation checked).
void saveicon(void);

// One wait: the demonstration pauses first (opening_pause_ms 1000), the exercise does not (0).
// Only a left press made after the call counts; other keys than Esc are taken out of the buffer
// as they come, and the Esc that leaves is taken too.  Returns when the learner goes on; leaving
// ends the program with status 0.
void learnerwait(unsigned opening_pause_ms);

// Waits, polling, until the left button is up (a drawing step must not take the release of the
// click that ended the last wait for its own end).
void waitleftup(void);
