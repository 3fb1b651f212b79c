// Any bytes as the desktop's user-dirs.dirs, read for the pictures folder that screenshots go
// into.  A folder it gives is an absolute path: the home, under it, or one the file names.
#include <cstddef>
#include <cstdint>

#include "fuzz_screen.h"
#include "screenshot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_screen();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::write_input("user-dirs.dirs", {data, size});
    const auto pictures = zelvane::display::pictures_from_user_dirs(path, "/home/learner");
    if (pictures && !pictures->is_absolute()) fuzz::fault("pictures_from_user_dirs", "gave %s", pictures->c_str());
    return 0;
}
