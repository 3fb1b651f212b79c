// One frame's chunks applied to the picture: colour packets, line deltas, black, byte-run and
// raw pictures.  Every count is checked against the chunk's bytes and the 64000-byte screen
// before a byte moves, so a damaged chunk stops with its fault and never strays.
#include "zelvane/fli_decoder.h"
#include "zelvane/little_endian.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zelvane::fli {

namespace {

// A cursor over one chunk's data.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t left() const { return data_.size() - at_; }
    bool byte(std::uint8_t& out) {
        if (at_ >= data_.size()) return false;
        out = data_[at_++];
        return true;
    }
    bool word(std::uint16_t& out) {
        if (left() < 2) return false;
        out = le16(data_, at_);
        at_ += 2;
        return true;
    }
    // The next `count` bytes, or nothing when the chunk is shorter.
    const std::uint8_t* take(std::size_t count) {
        if (left() < count) return nullptr;
        const std::uint8_t* p = data_.data() + at_;
        at_ += count;
        return p;
    }

  private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

Error decode_colour(Reader in, Picture& picture) {
    std::uint16_t packets = 0;
    if (!in.word(packets)) return Error::DataTruncated;
    int index = 0;
    for (unsigned p = 0; p < packets; ++p) {
        std::uint8_t skip = 0, count_byte = 0;
        if (!in.byte(skip) || !in.byte(count_byte)) return Error::DataTruncated;
        index += skip;
        const int count = count_byte == 0 ? kColours : count_byte;
        if (index + count > kColours) return Error::ColoursPastTable;
        const std::uint8_t* rgb = in.take(static_cast<std::size_t>(count) * 3);
        if (!rgb) return Error::DataTruncated;
        // the DAC keeps six bits of each component
        for (int i = 0; i < count * 3; ++i)
            picture.dac[index * 3 + i] = rgb[i] & 0x3F;
        if (picture.dac_first == picture.dac_end) {
            picture.dac_first = index;
            picture.dac_end = index + count;
        } else {
            picture.dac_first = std::min(picture.dac_first, index);
            picture.dac_end = std::max(picture.dac_end, index + count);
        }
        index += count;
    }
    return Error::None;
}

// Every packet moves along the screen as one run of 64000 bytes: a packet that passes the end
// of its line goes on at the start of the next (some writers end a line with a skip to x = 320
// and put the byte after it there), and only what would pass the screen's end is refused.
bool fits_the_screen(std::size_t at, int count) {
    return at <= kPixels && static_cast<std::size_t>(std::abs(count)) <= kPixels - at;
}

Error decode_line_delta(Reader in, Picture& picture) {
    std::uint16_t first = 0, lines = 0;
    if (!in.word(first) || !in.word(lines)) return Error::DataTruncated;
    if (first + lines > kHeight) return Error::LinesPastScreen;
    std::uint8_t* screen = picture.pixels.data();
    for (int y = first; y < first + lines; ++y) {
        std::uint8_t packets = 0;
        if (!in.byte(packets)) return Error::DataTruncated;
        std::size_t at = static_cast<std::size_t>(y) * kWidth;
        for (unsigned p = 0; p < packets; ++p) {
            std::uint8_t skip = 0, count_byte = 0;
            if (!in.byte(skip) || !in.byte(count_byte)) return Error::DataTruncated;
            at += skip; // a skip alone moves nothing, wherever it ends
            const int count = static_cast<std::int8_t>(count_byte);
            if (count == 0) continue;
            if (!fits_the_screen(at, count)) return Error::RunPastScreen;
            if (count > 0) { // literal bytes
                const std::uint8_t* bytes = in.take(count);
                if (!bytes) return Error::DataTruncated;
                std::memcpy(screen + at, bytes, count);
                at += count;
            } else { // one byte repeated
                std::uint8_t value = 0;
                if (!in.byte(value)) return Error::DataTruncated;
                std::memset(screen + at, value, -count);
                at -= count;
            }
        }
    }
    return Error::None;
}

Error decode_byte_run(Reader in, Picture& picture) {
    std::uint8_t* screen = picture.pixels.data();
    for (int y = 0; y < kHeight; ++y) {
        // the line's packet count is the old writers' figure; the line's width decides
        std::uint8_t packets = 0;
        if (!in.byte(packets)) return Error::DataTruncated;
        // a run past the line's end spills onto the next line, which then starts at its own
        // first pixel and paints over the spill
        std::size_t at = static_cast<std::size_t>(y) * kWidth;
        const std::size_t end = at + kWidth;
        while (at < end) {
            std::uint8_t count_byte = 0;
            if (!in.byte(count_byte)) return Error::DataTruncated;
            const int count = static_cast<std::int8_t>(count_byte);
            if (count == 0) return Error::ZeroRun;
            if (!fits_the_screen(at, count)) return Error::RunPastScreen;
            if (count > 0) { // one byte repeated
                std::uint8_t value = 0;
                if (!in.byte(value)) return Error::DataTruncated;
                std::memset(screen + at, value, count);
                at += count;
            } else { // literal bytes
                const std::uint8_t* bytes = in.take(-count);
                if (!bytes) return Error::DataTruncated;
                std::memcpy(screen + at, bytes, -count);
                at -= count;
            }
        }
    }
    return Error::None;
}

Error decode_copy(Reader in, Picture& picture) {
    const std::uint8_t* bytes = in.take(kPixels);
    if (!bytes) return Error::DataTruncated;
    std::memcpy(picture.pixels.data(), bytes, kPixels);
    return Error::None;
}

} // namespace

Error decode_frame(std::span<const std::uint8_t> chunks, std::uint16_t chunk_count, Picture& picture) {
    picture.dac_first = picture.dac_end = 0;
    std::size_t at = 0;
    for (unsigned c = 0; c < chunk_count; ++c) {
        if (chunks.size() - at < kChunkHeaderBytes) return Error::ChunkTruncated;
        const std::uint32_t size = le32(chunks, at);
        if (size < kChunkHeaderBytes) return Error::ChunkTooSmall;
        if (size > chunks.size() - at) return Error::ChunkTruncated;
        const Reader data(chunks.subspan(at + kChunkHeaderBytes, size - kChunkHeaderBytes));
        Error e = Error::None;
        switch (static_cast<ChunkType>(le16(chunks, at + 4))) {
        case ChunkType::Colour:
            e = decode_colour(data, picture);
            break;
        case ChunkType::LineDelta:
            e = decode_line_delta(data, picture);
            break;
        case ChunkType::Black:
            picture.pixels.fill(0);
            break;
        case ChunkType::ByteRun:
            e = decode_byte_run(data, picture);
            break;
        case ChunkType::Copy:
            e = decode_copy(data, picture);
            break;
        default:
            break; // stamps, labels and the like: nothing for the screen
        }
        if (e != Error::None) return e;
        at += size;
    }
    return Error::None;
}

} // namespace zelvane::fli
