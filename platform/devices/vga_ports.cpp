// The VGA graphics controller (index port 3CEh, data port 3CFh) and display memory at segment
// A000h: in the 16-colour mode a read loads the latches with the byte's eight pixels and a write
// goes through the write mode and the bit mask; mode 13h shows its memory as plain bytes.
#include "dos.h"
#include "vga.h"
#include "zelvane/machine.h"

namespace zelvane {
namespace {

constexpr int kGcIndexPort = 0x3CE;
constexpr int kGcDataPort = 0x3CF;
constexpr int kGcModeRegister = 5;
constexpr int kGcBitMaskRegister = 8;
constexpr unsigned long kWindowStart = 0xA0000;
constexpr unsigned long kWindowSize = 0x10000;

// The offset into the A000h window of a segment:offset pair, or -1 outside the window.
long window_offset(unsigned segment, unsigned offset) {
    unsigned long physical = (static_cast<unsigned long>(segment & 0xFFFF) << 4) + (offset & 0xFFFF);
    if (physical < kWindowStart || physical >= kWindowStart + kWindowSize) return -1;
    return static_cast<long>(physical - kWindowStart);
}

std::uint8_t* pixels_of_byte(Video& video, long offset) {
    return video.memory.data() + offset * 8;
}

void write_planar(Video& video, long offset, std::uint8_t value) {
    std::uint8_t* pixel = pixels_of_byte(video, offset);
    const std::uint8_t mask = video.gc_bitmask;
    switch (video.gc_mode & 3) {
    case 0: // the value's bits go to all four planes: a set bit is colour 15, a clear bit 0
        for (int i = 0; i < 8; ++i) {
            int bit = 0x80 >> i;
            pixel[i] = (mask & bit) ? ((value & bit) ? 0x0F : 0x00) : video.latches[i];
        }
        break;
    case 1: // the latches are written back as they were read
        for (int i = 0; i < 8; ++i)
            pixel[i] = video.latches[i];
        break;
    case 2: // the value's low four bits are a colour, written where the bit mask has a 1
        for (int i = 0; i < 8; ++i)
            pixel[i] = (mask & (0x80 >> i)) ? (value & 0x0F) : video.latches[i];
        break;
    default: // write mode 3 needs the set/reset register, which nothing here programs
        break;
    }
}

} // namespace
} // namespace zelvane

using namespace zelvane;

void outportb(int port, unsigned char value) {
    Video& video = machine().hardware.video;
    if (port == kGcIndexPort) {
        video.gc_index = value & 0x0F;
    } else if (port == kGcDataPort) {
        if (video.gc_index == kGcModeRegister)
            video.gc_mode = value;
        else if (video.gc_index == kGcBitMaskRegister)
            video.gc_bitmask = value;
    }
}

void outport(int port, int value) {
    outportb(port, static_cast<unsigned char>(value & 0xFF));
    outportb(port + 1, static_cast<unsigned char>((value >> 8) & 0xFF));
}

unsigned char peekb(unsigned segment, unsigned offset) {
    Video& video = machine().hardware.video;
    long at = window_offset(segment, offset);
    if (at < 0) return 0;
    if (video.mode == 0x12 && at < kPlaneBytes) {
        const std::uint8_t* pixel = pixels_of_byte(video, at);
        unsigned char plane0 = 0;
        for (int i = 0; i < 8; ++i) {
            video.latches[i] = pixel[i];
            if (pixel[i] & 1) plane0 |= 0x80 >> i;
        }
        return plane0; // read mode 0 with plane 0 selected, the state a mode set leaves
    }
    if (video.mode == 0x13 && at < kMode13Bytes) return video.memory[at];
    return 0;
}

void pokeb(unsigned segment, unsigned offset, unsigned char value) {
    Machine& m = machine();
    Video& video = m.hardware.video;
    long at = window_offset(segment, offset);
    if (at < 0) return;
    if (video.mode == 0x12 && at < kPlaneBytes) {
        write_planar(video, at, value);
    } else if (video.mode == 0x13 && at < kMode13Bytes) {
        video.memory[at] = value;
    } else {
        return; // beyond the visible screen: nothing to show
    }
    video_changed(m);
}
