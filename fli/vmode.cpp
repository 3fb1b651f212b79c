// The video mode as the playback library reads and sets it: through the video BIOS, function
// 0Fh for the current mode and function 00h to set one.
#include "fli.h"

#include "dos.h"

int dos_get_vmode(void) {
    REGS regs{};
    regs.h.ah = 0x0F;
    int86(0x10, &regs, &regs);
    return regs.h.al;
}

void dos_set_vmode(int mode) {
    REGS regs{};
    regs.h.ah = 0x00;
    regs.h.al = static_cast<unsigned char>(mode & 0xFF);
    int86(0x10, &regs, &regs);
}
