// The music library: a song plays in the background on an emulated FM card while the program
// goes on. Results are 0 for success and -1 for failure.
//
//   initsound()               makes the library ready; without an audio device it plays silently
//   readsong(name, buffer)    copies the song file into a buffer of SONG_BUFFER_BYTES bytes;
//                             -1 when it cannot be opened or read, or is larger than the buffer
//                             (then the buffer is left as it was)
//   playsong(count, buffer)   starts the song in the buffer and returns at once; it plays count
//                             times (-1: over and over); a Standard MIDI File or a Creative Music
//                             File, anything else is silence; the buffer must stay as it is
//   stopsong()                ends playback; all notes off on all 16 channels
//   quitsound()               resets the FM chip and closes the audio device
//
// For tests: when the environment variable ZELVANE_MUSIC_LOG names a file, every call appends
// one line to it: "initsound", "readsong NAME RESULT", "playsong COUNT", "stopsong", "quitsound".
#pragma once

#define SONG_BUFFER_BYTES 60000

#ifdef __cplusplus
extern "C" {
#endif

int initsound(void);
int readsong(const char* name, char* buffer);
int playsong(int count, char* buffer);
int stopsong(void);
int quitsound(void);

#ifdef __cplusplus
}
#endif
