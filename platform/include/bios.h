// The BIOS keyboard service as the run-time library's bioskey: 0 reads a key (waiting for one),
// 1 peeks (0 when none waits), 2 reports the shift flags.  Codes are scan code << 8 | character.
#pragma once

int bioskey(int cmd);
