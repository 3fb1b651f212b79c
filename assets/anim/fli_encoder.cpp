// The FLI file around the chunks: a 128-byte header (file size, magic 0xAF11, frame count without
// the ring frame, width, height, depth 8, flags 0, interval in 1/70 s, the rest zero), then each
// frame: its size, magic 0xF1FA, its chunk count, eight zero bytes, and its chunks, each with its
// size (header included, padded to an even length) and type.
#include "anim/fli_encoder.h"

#include "anim/fli_chunks.h"

#include <optional>
#include "zelvane/little_endian.h"

namespace zelvane::anim {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Chunk {
    ChunkType type;
    Bytes body;
};

void put_frame(Bytes& out, const std::vector<Chunk>& chunks) {
    const std::size_t start = out.size();
    put_le32(out, 0);
    put_le16(out, 0xF1FA);
    put_le16(out, unsigned(chunks.size()));
    out.insert(out.end(), 8, 0);
    for (const Chunk& chunk : chunks) {
        const std::size_t size = 6 + chunk.body.size() + (chunk.body.size() & 1);
        put_le32(out, std::uint32_t(size));
        put_le16(out, unsigned(chunk.type));
        out.insert(out.end(), chunk.body.begin(), chunk.body.end());
        if (chunk.body.size() & 1) out.push_back(0);
    }
    set_le32(out, start, std::uint32_t(out.size() - start));
}

// The smaller of the two full-frame encodings; byte runs unless the picture is noise.
Chunk full_frame(const Picture& picture) {
    Bytes runs = byte_run_chunk(picture);
    if (runs.size() <= picture.size()) return {ChunkType::byte_run, std::move(runs)};
    return {ChunkType::copy, copy_chunk(picture)};
}

// The change from one picture to the next: nothing when they are the same, the line delta
// unless a full frame is smaller.
std::optional<Chunk> change(const Picture& before, const Picture& after) {
    std::optional<Bytes> delta = line_delta_chunk(before, after);
    if (!delta) return std::nullopt;
    Chunk full = full_frame(after);
    if (full.body.size() < delta->size()) return full;
    return Chunk{ChunkType::line_delta, std::move(*delta)};
}

} // namespace

std::vector<std::uint8_t> encode_fli(std::span<const Picture> pictures, const Palette& palette,
                                     std::uint16_t interval) {
    Bytes out;
    put_le32(out, 0);
    put_le16(out, 0xAF11);
    put_le16(out, unsigned(pictures.size()));
    put_le16(out, fli_width);
    put_le16(out, fli_height);
    put_le16(out, 8);
    put_le16(out, 0);
    put_le16(out, interval);
    out.resize(128, 0);
    if (pictures.empty()) return out;

    put_frame(out, {Chunk{ChunkType::colour, colour_chunk(palette)}, full_frame(pictures[0])});
    for (std::size_t i = 1; i <= pictures.size(); ++i) {
        // the last step is the ring frame, from the last picture back to the first
        const Picture& after = pictures[i % pictures.size()];
        std::vector<Chunk> chunks;
        if (auto c = change(pictures[i - 1], after)) chunks.push_back(std::move(*c));
        put_frame(out, chunks);
    }
    set_le32(out, 0, std::uint32_t(out.size()));
    return out;
}

} // namespace zelvane::anim
