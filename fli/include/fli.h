// The FLI playback library as the player calls it: the BIOS video mode read and set, and an
// FLI animation played full-screen in the 320x200 256-colour mode until a key is pressed.
#pragma once

// What fli_play returns.  Everything but FLI_OK returns before the screen is touched.
enum fli_result {
    FLI_OK = 0,          // played until a key, which was read and discarded
    FLI_CANNOT_OPEN = 1, // no regular file of that name in the current directory, or not readable
    FLI_CANNOT_READ = 2, // the file could not be read
    FLI_NOT_FLI = 3,     // not an FLI file of the 320x200 screen
    FLI_DAMAGED = 4,     // the first frame does not fit the file or the screen
    FLI_NO_MEMORY = 5,   // no room for the file or the picture
    FLI_WRONG_MODE = 6,  // the screen is not in the 320x200 256-colour mode
};

// An animation read and checked, ready to play: the file's bytes, the index of its frames and
// the one picture they are decoded into.
struct fli_file;

// Opens the named file (a bare name, found in the current directory as DOS finds it) without
// waiting on it, takes only a regular file, checks the header before it reads the rest, and
// decodes every frame once: a file damaged after its first frames keeps the whole ones.  On
// FLI_OK *out holds the animation (free it with fli_close); the screen, the colours and the
// keyboard are not touched.
int fli_open(const char* name, fli_file** out);
// Plays an opened animation in a loop, each frame shown for the header's interval, until a key
// is pressed; the key is read and discarded.
int fli_play_file(fli_file* file);
void fli_close(fli_file* file);

// fli_open, fli_play_file and fli_close in one.
int fli_play(const char* name);
// What fli_play would find wrong with the named file before it plays: FLI_OK for a file it
// would play in the 320x200 256-colour mode, else the code it would return.
int fli_check(const char* name);

// The current BIOS video mode (int 10h function 0Fh).
int dos_get_vmode(void);
// Sets a BIOS video mode (int 10h function 00h); 13h is the 320x200 256-colour mode.
void dos_set_vmode(int mode);
