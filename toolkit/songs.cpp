// Starting and stopping the background song: every caller goes through these two, so the
// no-sound flag is tested in one place.
#include "songs.h"

#include "music.h"

short snd = 0;
char demosong[60000];

static_assert(sizeof demosong == SONG_BUFFER_BYTES);

// The result of readsong is not looked at: a missing song simply plays nothing.
void startsong(const char* name) {
    if (snd == 1) return;
    initsound();
    readsong(name, demosong);
    playsong(-1, demosong);
}

void endsong(void) {
    if (snd == 1) return;
    stopsong();
    quitsound();
}
