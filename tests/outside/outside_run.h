// What the tests of the package's own lessons share: starting one program in a run directory of
// the demonstration's tests, a launch refused, leaving a lesson, where screens are saved, the
// generated pictures, GB2312 text built from pieces, and the C string literals of a source file
// as the compiler reads them.
#pragma once
#include "lesson_run.h"
#include "pictures.h"

#include <filesystem>
#include <string>
#include <vector>

namespace outside {

// Starts "PROGRAM ARGS" in the run directory (its calls logged as the demonstration's tests log
// them); fails the test when it cannot start.
std::unique_ptr<zelvane::drive::Session> start(lesson::RunDir& run, const std::string& program,
                                               const std::vector<std::string>& args,
                                               zelvane::drive::Options options = {});

// Starts "PROGRAM ARGS" and checks that it refuses to run outside the launcher: status 1, the
// sentence that says why, text mode as before and nothing played.
void refused(const std::string& program, const std::vector<std::string>& args);

// Leaves a lesson at the wait it is in: Esc with the pointer resting at (x, y), off the exit
// button, or a press on the exit button (no release reaches the lesson).  Checks that it ends
// with status 0 in text mode, the farewell in the exit button's look of that way out last.
void leave(zelvane::drive::Session& s, const lesson::RunDir& run, bool by_esc, int x, int y);

// Where the tests save screens for a person to look at (made when missing).
std::filesystem::path shots_dir();

// The full-width digits of n, as the lessons write numbers.
std::string fullwidth(int n);

// Every string literal of a C++ source, adjacent ones joined, escapes decoded; comments and
// character literals skipped.
std::vector<std::string> string_literals(const std::string& source);
std::string read_text(const std::string& path);

// A picture of the courseware as the generator draws it (its canvas, before any program draws
// over it), and whether the screen shows `area` of it (in the picture's pixels) with the
// picture's corner at (x, y), pixel for pixel.
const zelvane::pictures::Picture& picture(const std::string& name);
testing::AssertionResult shows_picture_part(const zelvane::drive::Session& s, const std::string& name,
                                            lesson::Rect area, int x, int y);

// Steps that must hold, as HOLD, for use in helpers that return a value.
bool held(zelvane::drive::Session& s, const std::string& step);

} // namespace outside
