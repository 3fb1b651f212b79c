// 16-colour BMP pictures drawn pixel by pixel.  Two variants share the name showbmp: the plain
// one (library toolkit_bmp) draws with the colours in force, the launcher's (toolkit_bmp_palette)
// first loads the file's 16 colours into the colour registers.
#pragma once

void showbmp(const char* fn, int x, int y);

// Launcher variant only: the 64-byte colour table into colour registers 0-15.
void setbmp16(const unsigned char* sac);
void setdacreg(const unsigned char* dac);
