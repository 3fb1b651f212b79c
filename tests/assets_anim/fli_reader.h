// The structure of an FLI file as the tests look at it, from the format's published layout: the
// header's fields and, per frame, its size and the types and sizes of its chunks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include "zelvane/little_endian.h"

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

inline File read(std::span<const std::uint8_t> b) {
    File f;
    if (b.size() < 128) {
        f.error = "shorter than the header";
        return f;
    }
    f.size = zelvane::le32(b, 0);
    zelvane::read_le16s(b, 4, f.magic, f.frames, f.width, f.height, f.depth, f.flags, f.speed);
    f.reserved_zero = true;
    for (std::size_t i = 18; i < 128; ++i)
        f.reserved_zero &= b[i] == 0;
    std::size_t at = 128;
    while (at < b.size()) {
        if (at + 16 > b.size()) {
            f.error = "frame header past the end";
            return f;
        }
        Frame frame{zelvane::le32(b, at), zelvane::le16(b, at + 4), {}};
        const unsigned count = zelvane::le16(b, at + 6);
        if (frame.size < 16 || at + frame.size > b.size()) {
            f.error = "frame past the end";
            return f;
        }
        std::size_t c = at + 16;
        for (unsigned i = 0; i < count; ++i) {
            if (c + 6 > at + frame.size || c + zelvane::le32(b, c) > at + frame.size || zelvane::le32(b, c) < 6) {
                f.error = "chunk outside its frame";
                return f;
            }
            frame.chunks.push_back({zelvane::le32(b, c), zelvane::le16(b, c + 4), c + 6});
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
