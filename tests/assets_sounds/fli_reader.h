// The structure of an FLI file as the tests look at it, from the format's published layout: the
// header's fields and, per frame, its size and the types and sizes of its chunks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fli {

struct Chunk {
    std::uint32_t size;
    std::uint16_t type;
    std::size_t body; // offset of the chunk's data in the file
};

struct Frame {
    std::uint32_t size;
    std::uint16_t magic;
    std::vector<Chunk> chunks;
};

struct File {
    std::uint32_t size = 0;
    std::uint16_t magic = 0, frames = 0, width = 0, height = 0, depth = 0, flags = 0, speed = 0;
    bool reserved_zero = false;
    std::vector<Frame> frame_list; // every frame in the file, the ring frame too
    std::string error;
};

inline std::uint32_t le(std::span<const std::uint8_t> b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

inline File read(std::span<const std::uint8_t> b) {
    File f;
    if (b.size() < 128) {
        f.error = "shorter than the header";
        return f;
    }
    f.size = le(b, 0, 4);
    f.magic = std::uint16_t(le(b, 4, 2));
    f.frames = std::uint16_t(le(b, 6, 2));
    f.width = std::uint16_t(le(b, 8, 2));
    f.height = std::uint16_t(le(b, 10, 2));
    f.depth = std::uint16_t(le(b, 12, 2));
    f.flags = std::uint16_t(le(b, 14, 2));
    f.speed = std::uint16_t(le(b, 16, 2));
    f.reserved_zero = true;
    for (std::size_t i = 18; i < 128; ++i) f.reserved_zero &= b[i] == 0;
    std::size_t at = 128;
    while (at < b.size()) {
        if (at + 16 > b.size()) {
            f.error = "frame header past the end";
            return f;
        }
        Frame frame{le(b, at, 4), std::uint16_t(le(b, at + 4, 2)), {}};
        const unsigned count = le(b, at + 6, 2);
        if (frame.size < 16 || at + frame.size > b.size()) {
            f.error = "frame past the end";
            return f;
        }
        std::size_t c = at + 16;
        for (unsigned i = 0; i < count; ++i) {
            if (c + 6 > at + frame.size || c + le(b, c, 4) > at + frame.size || le(b, c, 4) < 6) {
                f.error = "chunk outside its frame";
                return f;
            }
            frame.chunks.push_back({le(b, c, 4), std::uint16_t(le(b, c + 4, 2)), c + 6});
            c += frame.chunks.back().size;
        }
        if (c != at + frame.size) {
            f.error = "frame size does not match its chunks";
            return f;
        }
        at += frame.size;
        f.frame_list.push_back(std::move(frame));
    }
    return f;
}

} // namespace fli
