// The FLI playback library as the player calls it: the BIOS video mode read and set, and an
// FLI animation played full-screen in the 320x200 256-colour mode until a key is pressed.
#pragma once

// What fli_play returns.  Everything but FLI_OK returns before the screen is touched.
enum fli_result {
    FLI_OK = 0,          // played until a key, which was read and discarded
    FLI_CANNOT_OPEN = 1, // no file of that name in the current directory
    FLI_CANNOT_READ = 2, // the file could not be read to its end
    FLI_NOT_FLI = 3,     // not an FLI file of the 320x200 screen
    FLI_DAMAGED = 4,     // a frame or chunk does not fit the file or the screen
    FLI_NO_MEMORY = 5,   // no room for the file or the picture
    FLI_WRONG_MODE = 6,  // the screen is not in the 320x200 256-colour mode
};

// Plays the named file (a bare name, opened in the current directory) in a loop, each frame
// shown for the header's interval, until a key is pressed.
int fli_play(const char* name);

// What fli_play would find wrong with the named file before it plays: FLI_OK for a file it
// would play in the 320x200 256-colour mode, else the code it would return.  Reads the file
// and checks every frame; the screen, the colours and the keyboard are not touched.
int fli_check(const char* name);

// The current BIOS video mode (int 10h function 0Fh).
int dos_get_vmode(void);
// Sets a BIOS video mode (int 10h function 00h); 13h is the 320x200 256-colour mode.
void dos_set_vmode(int mode);
