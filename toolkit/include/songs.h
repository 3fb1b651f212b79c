// Background music as every program starts and stops it, guarded by the no-sound flag.
#pragma once

// 1: no music and no sound effects anywhere in the program.
extern short snd;
// The whole song file, untouched while it plays.
extern char demosong[60000];

// initsound, readsong(name, demosong), playsong(-1, demosong); nothing while snd is 1.
void startsong(const char* name);
// stopsong, quitsound; nothing while snd is 1.
void endsong(void);
