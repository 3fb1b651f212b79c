// The FLI player: reads the whole file, checks every frame, then shows frame after frame on
// the 320x200 256-colour screen, colours through the video BIOS, paced by the machine clock,
// until a key arrives; the key is read and discarded.
#include "fli.h"
#include "pacing.h"
#include "zelvane/fli_decoder.h"
#include "zelvane/machine.h"

#include "bios.h"
#include "dos.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

using zelvane::fli::Animation;
using zelvane::fli::Error;
using zelvane::fli::Picture;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The whole file, or the fli_result that says why not.
int read_all(FILE* f, std::vector<std::uint8_t>& out) {
    std::array<std::uint8_t, 64 * 1024> block;
    try {
        for (;;) {
            const std::size_t got = std::fread(block.data(), 1, block.size(), f);
            out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
            if (got < block.size()) break;
        }
    } catch (const std::bad_alloc&) {
        return FLI_NO_MEMORY;
    }
    return std::ferror(f) ? FLI_CANNOT_READ : FLI_OK;
}

int result_of(Error error) {
    switch (error) {
    case Error::None: return FLI_OK;
    case Error::FileTooShort:
    case Error::NotFli:
    case Error::WrongScreen: return FLI_NOT_FLI;
    default: return FLI_DAMAGED;
    }
}

// Puts the picture on the screen: the colour registers the frame changed, then the pixels.
void show(const Picture& picture) {
    if (picture.dac_end > picture.dac_first) {
        const std::uint8_t* table = picture.dac.data() + picture.dac_first * 3;
        REGS regs{};
        SREGS segs{};
        regs.x.ax = 0x1012;
        regs.x.bx = static_cast<unsigned short>(picture.dac_first);
        regs.x.cx = static_cast<unsigned short>(picture.dac_end - picture.dac_first);
        segs.es = FP_SEG(table);
        regs.x.dx = FP_OFF(table);
        int86x(0x10, &regs, &regs, &segs);
    }
    zelvane::Machine& m = zelvane::machine();
    std::memcpy(m.hardware.video.memory.data(), picture.pixels.data(), picture.pixels.size());
    zelvane::video_changed(m);
}

// Reads the named file and checks its header and every frame, so that a file that would stop
// halfway is refused before anything is shown.  `picture` is left cleared for playback.
int load(const char* name, std::vector<std::uint8_t>& bytes, Animation& animation, std::unique_ptr<Picture>& picture) {
    if (!name || !*name) return FLI_CANNOT_OPEN;
    {
        File file(dos_fopen(name, "rb"));
        if (!file) return FLI_CANNOT_OPEN;
        if (int r = read_all(file.get(), bytes); r != FLI_OK) return r;
    }
    try {
        if (Error e = Animation::open(bytes, animation); e != Error::None) return result_of(e);
        // a frame that does not fit is found here, before the screen shows anything
        picture = std::make_unique<Picture>();
        if (Error e = zelvane::fli::check_frames(animation, *picture); e != Error::None) return result_of(e);
        *picture = Picture{};
    } catch (const std::bad_alloc&) {
        return FLI_NO_MEMORY;
    }
    return FLI_OK;
}

} // namespace

int fli_check(const char* name) {
    std::vector<std::uint8_t> bytes;
    Animation animation;
    std::unique_ptr<Picture> picture;
    return load(name, bytes, animation, picture);
}

int fli_play(const char* name) {
    std::vector<std::uint8_t> bytes;
    Animation animation;
    std::unique_ptr<Picture> picture;
    if (int r = load(name, bytes, animation, picture); r != FLI_OK) return r;
    if (dos_get_vmode() != 0x13) return FLI_WRONG_MODE;

    zelvane::fli::Pacing pacing(animation.header().speed_ticks);
    const auto frames = animation.frames();
    std::size_t index = 0;
    // a key that is already waiting ends the playback before the first frame
    while (bioskey(1) == 0) {
        zelvane::program_busy();
        const auto& frame = frames[index];
        if (zelvane::fli::decode_frame(frame.chunks, frame.chunk_count, *picture) != Error::None) {
            return FLI_DAMAGED; // checked above; a frame that decodes differently stops here
        }
        show(*picture);
        delay(pacing.next_delay_ms());
        index = animation.next(index);
    }
    bioskey(0);
    return FLI_OK;
}
