// A test hook for the run-time library's random generator: while a source is set, dos_rand
// returns its values (taken modulo 32768) instead of the generator's; an empty function
// restores the generator, which continues where it was.
#pragma once
#include <functional>

namespace zelvane {

void set_rand_source(std::function<int()> source);

} // namespace zelvane
