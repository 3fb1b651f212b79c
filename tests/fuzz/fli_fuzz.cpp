// Any bytes as an FLI file: the frame walk, the check of every frame and two rounds of the
// playback loop must end with a fault or a picture, never outside the file or the screen; the
// frames the check keeps must then decode along the loop without a fault.
#include "zelvane/fli_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zelvane::fli;
    Animation animation;
    if (Animation::open({data, size}, animation) != Error::None) return 0;
    auto picture = std::make_unique<Picture>();
    if (animation.check(*picture) != Error::None) return 0;
    *picture = Picture{};
    const std::size_t steps = std::min<std::size_t>(2 * animation.frames().size() + 2, 2000);
    std::size_t index = 0;
    for (std::size_t i = 0; i < steps; ++i) {
        const Frame& frame = animation.frames()[index];
        if (decode_frame(frame.chunks, frame.chunk_count, *picture) != Error::None) __builtin_trap();
        index = animation.next(index);
    }
    return 0;
}
