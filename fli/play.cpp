// The FLI player: shows an opened animation frame after frame on the 320x200 256-colour
// screen, each frame's colours and pixels as one change of the screen, paced by the machine
// clock, until a key arrives; the key is read and discarded.
#include "fli.h"
#include "fli_file.h"
#include "pacing.h"
#include "zelvane/dac.h"
#include "zelvane/fli_decoder.h"
#include "zelvane/machine.h"

#include "bios.h"
#include "dos.h"

#include <cstring>

namespace {

using zelvane::fli::Error;
using zelvane::fli::Picture;

// Puts the picture on the screen: the colour registers the frame changed, then the pixels,
// counted as one change so the window shows the frame whole.
void show(const Picture& picture) {
    zelvane::Machine& m = zelvane::machine();
    if (picture.dac_end > picture.dac_first) {
        const std::size_t first = static_cast<std::size_t>(picture.dac_first);
        const std::size_t count = static_cast<std::size_t>(picture.dac_end - picture.dac_first);
        zelvane::load_dac(m.hardware.video, picture.dac_first, std::span(picture.dac).subspan(first * 3, count * 3));
    }
    std::memcpy(m.hardware.video.memory.data(), picture.pixels.data(), picture.pixels.size());
    zelvane::video_changed(m);
}

} // namespace

int fli_play_file(fli_file* file) {
    if (!file) return FLI_CANNOT_OPEN;
    if (dos_get_vmode() != 0x13) return FLI_WRONG_MODE;

    Picture& picture = *file->picture;
    picture = Picture{}; // the first frame is decoded onto a black screen, as when it was checked
    const zelvane::fli::Animation& animation = file->animation;
    zelvane::fli::Pacing pacing(animation.header().speed_ticks);
    const auto frames = animation.frames();
    std::size_t index = 0;
    // a key that is already waiting ends the playback before the first frame
    while (bioskey(1) == 0) {
        zelvane::program_busy();
        const auto& frame = frames[index];
        if (zelvane::fli::decode_frame(frame.chunks, frame.chunk_count, picture) != Error::None) {
            return FLI_DAMAGED; // checked when opened; a frame that decodes differently stops here
        }
        show(picture);
        delay(pacing.next_delay_ms());
        index = animation.next(index);
    }
    bioskey(0);
    return FLI_OK;
}

int fli_play(const char* name) {
    fli_file* file = nullptr;
    if (const int r = fli_open(name, &file); r != FLI_OK) return r;
    const int r = fli_play_file(file);
    fli_close(file);
    return r;
}
