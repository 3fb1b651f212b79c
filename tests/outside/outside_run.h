// What the tests of the package's own lessons share: starting one program in a run directory of
// the demonstration's tests, GB2312 text built from pieces, and the C string literals of a source
// file as the compiler reads them.
#pragma once
#include "lesson_run.h"

#include <string>
#include <vector>

namespace outside {

// Starts "PROGRAM ARGS" in the run directory (its calls logged as the demonstration's tests log
// them); fails the test when it cannot start.
std::unique_ptr<zelvane::drive::Session> start(lesson::RunDir& run, const std::string& program,
                                               const std::vector<std::string>& args,
                                               zelvane::drive::Options options = {});

// The full-width digits of n, as the lessons write numbers.
std::string fullwidth(int n);

// Every string literal of a C++ source, adjacent ones joined, escapes decoded; comments and
// character literals skipped.
std::vector<std::string> string_literals(const std::string& source);
std::string read_text(const std::string& path);

// Steps that must hold, as HOLD, for use in helpers that return a value.
bool held(zelvane::drive::Session& s, const std::string& step);

} // namespace outside
