// What the run-time library and DOS gave the programs: register records and int86, the
// millisecond delay, VGA ports and display memory, the command interpreter, DOS-style file
// opening and the 15-bit random generator.
#pragma once
#include <cstdio>

struct WORDREGS {
    unsigned short ax, bx, cx, dx, si, di, cflag, flags;
};
struct BYTEREGS {
    unsigned char al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
    struct WORDREGS x;
    struct BYTEREGS h;
};
struct SREGS {
    unsigned short es, cs, ss, ds;
};

// Software interrupts 10h (video BIOS), 16h (keyboard BIOS) and 33h (mouse driver).
int int86(int intno, union REGS* inregs, union REGS* outregs);
int int86x(int intno, union REGS* inregs, union REGS* outregs, struct SREGS* segregs);

// A far pointer stands in for a host pointer: FP_SEG names a slot of a small table of the
// pointers a program has handed out, FP_OFF is 0, and MK_FP turns the pair back into the pointer.
unsigned short FP_SEG(const void* p);
unsigned short FP_OFF(const void* p);
void* MK_FP(unsigned short segment, unsigned short offset);

// Waits on the machine clock (returns at once when the machine runs with time scale 0).
void delay(unsigned milliseconds);

// The VGA graphics controller (ports 3CEh/3CFh) and display memory at segment A000h in the
// 16-colour mode: a read loads the latches, a write goes through write mode and bit mask.
void outportb(int port, unsigned char value);
void outport(int port, int value);
unsigned char peekb(unsigned segment, unsigned offset);
void pokeb(unsigned segment, unsigned offset, unsigned char value);

// Runs one command line as DOS did and returns its exit status; never through a shell.
int run_command(const char* command);

// Opens a data file by its bare name in the current directory; when the exact name is missing,
// a name that differs only in letter case is taken.  For reading, only a regular file opens
// (never waiting on a FIFO); anything else gives null as a missing file does.
FILE* dos_fopen(const char* name, const char* mode);

// After a fatal message: waits for one key where one can come (the window, the test driver's
// keyboard, or a terminal) and returns at once where none can.
void dos_fatal_keywait(void);

// The run-time library's pseudo-random generator: 0 to 32767.
int dos_rand(void);
void dos_srand(unsigned seed);
