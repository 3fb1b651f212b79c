// How both lessons begin, before their first screen.
#pragma once

// What both lessons do first: refuse to run unless the launcher started them ("-wmz" or "-WMZ"
// as the first argument, status 1), and turn sound off for a second argument "-ns" or "-NS".
void lessonargs(int argc, char* argv[]);

// Starts the 640x480 16-colour graphics with the linked-in driver; on failure says so in two
// lines and ends the program with status 1.
void lessongraphics(void);
