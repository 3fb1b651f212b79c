// The player's own file reading: any bytes as the file named in the window, opened without
// waiting, its header checked, its frames read into a block no larger than the file and checked
// once.  What fli_open accepts must stay inside the bytes it read, and its frames must decode
// along the playback loop without a fault, since the player shows them without looking again.
#include "fli.h"
#include "fli_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string work_dir;

void remove_work_dir() {
    std::error_code ec;
    std::filesystem::remove_all(work_dir, ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // the player opens a bare name in the current directory
    work_dir = (std::filesystem::temp_directory_path() / "fli-open-fuzz-XXXXXX").string();
    if (!mkdtemp(work_dir.data()) || chdir(work_dir.c_str()) != 0) std::abort();
    std::atexit(remove_work_dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* out = std::fopen("input.fli", "wb");
    if (!out) std::abort();
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);

    fli_file* file = nullptr;
    if (fli_open("input.fli", &file) != FLI_OK) {
        if (file) __builtin_trap(); // a refusal hands nothing out
        return 0;
    }
    if (file->size > std::max<std::size_t>(size, 128)) __builtin_trap(); // never more than the file
    using namespace zelvane::fli;
    const Animation& animation = file->animation;
    Picture& picture = *file->picture;
    picture = Picture{};
    const std::size_t steps = std::min<std::size_t>(2 * animation.frames().size() + 2, 2000);
    std::size_t index = 0;
    for (std::size_t i = 0; i < steps; ++i) {
        const Frame& frame = animation.frames()[index];
        if (decode_frame(frame.chunks, frame.chunk_count, picture) != Error::None) __builtin_trap();
        index = animation.next(index);
    }
    fli_close(file);
    return 0;
}
