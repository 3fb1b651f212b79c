// A tiny FLI writer for the tests: raw chunks, frames and files put together byte by byte, so a
// fixture can hold exactly the packet forms (and the faults) a case is about.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>
#include "zelvane/little_endian.h"

namespace flitest {

using Bytes = std::vector<std::uint8_t>;

using zelvane::put_le16;
using zelvane::put_le32;

inline Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline void append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// A chunk: size (header included), type, data.
inline Bytes chunk(std::uint16_t type, const Bytes& data) {
    Bytes b;
    put_le32(b, static_cast<std::uint32_t>(data.size() + 6));
    put_le16(b, type);
    append(b, data);
    return b;
}

// A frame: size, magic 0xF1FA, chunk count, 8 reserved bytes, the chunks.
inline Bytes frame(const std::vector<Bytes>& chunks, std::uint16_t magic = 0xF1FA) {
    Bytes body;
    for (const Bytes& c : chunks)
        append(body, c);
    Bytes b;
    put_le32(b, static_cast<std::uint32_t>(body.size() + 16));
    put_le16(b, magic);
    put_le16(b, static_cast<unsigned>(chunks.size()));
    b.resize(b.size() + 8, 0);
    append(b, body);
    return b;
}

struct HeaderFields {
    unsigned frames;    // counted frames (the ring frame, when given, follows them uncounted)
    unsigned speed = 5; // 1/70 s
    unsigned width = 320;
    unsigned height = 200;
    unsigned magic = 0xAF11;
};

// The 128-byte header followed by the frames as given.
inline Bytes file(const HeaderFields& h, const std::vector<Bytes>& frames) {
    Bytes body;
    for (const Bytes& f : frames)
        append(body, f);
    Bytes b;
    put_le32(b, static_cast<std::uint32_t>(128 + body.size()));
    put_le16(b, h.magic);
    put_le16(b, h.frames);
    put_le16(b, h.width);
    put_le16(b, h.height);
    put_le16(b, 8);       // depth
    put_le16(b, 0);       // flags
    put_le16(b, h.speed); // offset 16
    b.resize(128, 0);
    append(b, body);
    return b;
}

// Frames counted in the header, with no ring frame.
inline Bytes file(const std::vector<Bytes>& frames, unsigned speed = 5) {
    return file(HeaderFields{static_cast<unsigned>(frames.size()), speed}, frames);
}

using Rgb = std::array<std::uint8_t, 3>;

struct ColourPacket {
    std::uint8_t skip;
    std::vector<Rgb> colours; // 256 colours are written as a count of 0
};

inline Bytes colour(const std::vector<ColourPacket>& packets) {
    Bytes d;
    put_le16(d, static_cast<unsigned>(packets.size()));
    for (const ColourPacket& p : packets) {
        d.push_back(p.skip);
        d.push_back(static_cast<std::uint8_t>(p.colours.size()));
        for (const Rgb& c : p.colours)
            d.insert(d.end(), c.begin(), c.end());
    }
    return chunk(11, d);
}

// A table of 256 distinct 6-bit colours, shifted by `seed`.
inline ColourPacket full_table(unsigned seed = 0) {
    ColourPacket p{0, {}};
    for (unsigned i = 0; i < 256; ++i) {
        p.colours.push_back({static_cast<std::uint8_t>((i + seed) % 64), static_cast<std::uint8_t>((i / 4 + seed) % 64),
                             static_cast<std::uint8_t>((i * 7 + seed) % 64)});
    }
    return p;
}

// Byte-run packets: a positive count repeats one byte, a negative one precedes literal bytes.
inline Bytes run(int count, std::uint8_t value) {
    return {static_cast<std::uint8_t>(count), value};
}
inline Bytes literal(const Bytes& bytes) {
    Bytes b{static_cast<std::uint8_t>(-static_cast<int>(bytes.size()))};
    append(b, bytes);
    return b;
}

// Line-delta packets: a skip, then a positive count of literal bytes or a negative count of one.
inline Bytes copy_after(std::uint8_t skip, const Bytes& bytes) {
    Bytes b{skip, static_cast<std::uint8_t>(bytes.size())};
    append(b, bytes);
    return b;
}
inline Bytes fill_after(std::uint8_t skip, int count, std::uint8_t value) {
    return {skip, static_cast<std::uint8_t>(-count), value};
}

// A line of either kind: its packet count byte, then the packets.
inline Bytes line(std::uint8_t packet_count, std::initializer_list<Bytes> packets) {
    Bytes b{packet_count};
    for (const Bytes& p : packets)
        append(b, p);
    return b;
}

template <class LineOf> Bytes byte_run(LineOf line_of) {
    Bytes d;
    for (int y = 0; y < 200; ++y)
        append(d, line_of(y));
    return chunk(15, d);
}

inline Bytes line_delta(unsigned first, unsigned count, const std::vector<Bytes>& lines) {
    Bytes d;
    d.reserve(4); // without it GCC 12 warns of a write past an empty buffer that never happens
    put_le16(d, first);
    put_le16(d, count);
    for (const Bytes& l : lines)
        append(d, l);
    return chunk(12, d);
}

inline Bytes black() {
    return chunk(13, {});
}

inline Bytes copy(const Bytes& pixels) {
    return chunk(16, pixels);
}

// Bytes 0, 1, 2 ... n-1 offset by `start`.
inline Bytes ramp(unsigned n, unsigned start) {
    Bytes b;
    for (unsigned i = 0; i < n; ++i)
        b.push_back(static_cast<std::uint8_t>(start + i));
    return b;
}

// A full picture with a different colour on every line: runs and literals of every size.
inline Bytes striped_picture(unsigned seed) {
    return byte_run([seed](int y) {
        const auto v = static_cast<std::uint8_t>(y + seed);
        return line(4, {run(100, v), literal(ramp(20, v * 3)), run(127, static_cast<std::uint8_t>(255 - v)),
                        run(73, static_cast<std::uint8_t>(v ^ 0x5A))});
    });
}

} // namespace flitest
