// The file as a whole: the 128-byte header and the walk over the frames, each checked against
// the end of the file before anything is decoded.  Damage after the first frame shortens the
// animation to its whole frames, as a viewer shows what it can; damage in the first refuses it.
#include "zelvane/fli_decoder.h"
#include "zelvane/little_endian.h"

#include <algorithm>

namespace zelvane::fli {

namespace {

// Reads the frame header at `at`; on success `frame` views its chunks and `size` is its length.
Error read_frame(std::span<const std::uint8_t> file, std::size_t at, Frame& frame, std::size_t& size) {
    std::uint32_t recorded = 0;
    if (Error e = frame_size(file.subspan(at), file.size() - at, recorded); e != Error::None) return e;
    size = recorded;
    frame.chunks = file.subspan(at + kFrameHeaderBytes, size - kFrameHeaderBytes);
    frame.chunk_count = le16(file, at + 6);
    return Error::None;
}

} // namespace

Error read_header(std::span<const std::uint8_t> file, Header& h) {
    if (file.size() < kFileHeaderBytes) return Error::FileTooShort;
    if (le16(file, 4) != kFileMagic) return Error::NotFli;
    h.file_size = le32(file, 0);
    h.frames = le16(file, 6);
    h.width = le16(file, 8);
    h.height = le16(file, 10);
    h.depth = le16(file, 12);
    h.flags = le16(file, 14);
    h.speed_ticks = le16(file, 16);
    if (h.width != kWidth || h.height != kHeight) return Error::WrongScreen;
    if (h.frames == 0) return Error::NoFrames;
    return Error::None;
}

Error frame_size(std::span<const std::uint8_t> frame, std::size_t left, std::uint32_t& size) {
    if (left < kFrameHeaderBytes || frame.size() < kFrameHeaderBytes) return Error::FrameTruncated;
    if (le16(frame, 4) != kFrameMagic) return Error::BadFrameMagic;
    const std::uint32_t recorded = le32(frame, 0);
    if (recorded < kFrameHeaderBytes) return Error::FrameTooSmall;
    if (recorded > left) return Error::FrameTruncated;
    size = recorded;
    return Error::None;
}

Error Animation::open(std::span<const std::uint8_t> file, Animation& out) {
    out = Animation{};
    if (Error e = read_header(file, out.header_); e != Error::None) return e;
    const Header& h = out.header_;

    // no more entries than the file has room for frames, whatever the header counts
    out.frames_.reserve(std::min<std::size_t>(h.frames + 1u, (file.size() - kFileHeaderBytes) / kFrameHeaderBytes + 1));
    std::size_t at = kFileHeaderBytes;
    for (unsigned i = 0; i < h.frames; ++i) {
        Frame frame{};
        std::size_t size = 0;
        if (Error e = read_frame(file, at, frame, size); e != Error::None) {
            if (i == 0) return e;
            // a file cut short, or damaged after its first frames, plays what is whole
            out.damage_ = e;
            return Error::None;
        }
        out.frames_.push_back(frame);
        at += size;
    }
    // What follows the counted frames is the ring frame when it looks like a frame; a few
    // bytes of padding or trailing data are no frame at all.
    if (file.size() - at >= kFrameHeaderBytes && le16(file, at + 4) == kFrameMagic) {
        Frame ring{};
        std::size_t size = 0;
        if (Error e = read_frame(file, at, ring, size); e != Error::None) {
            out.damage_ = e;
            return Error::None;
        }
        out.frames_.push_back(ring);
        out.has_ring_ = true;
    }
    return Error::None;
}

Error Animation::check(Picture& scratch) {
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const Frame& frame = frames_[i];
        if (Error e = decode_frame(frame.chunks, frame.chunk_count, scratch); e != Error::None) {
            if (i == 0) return e;
            cut_at(i, e);
            break;
        }
    }
    return Error::None;
}

void Animation::cut_at(std::size_t index, Error why) {
    frames_.resize(index);
    has_ring_ = false;
    damage_ = why;
}

std::size_t Animation::next(std::size_t index) const {
    if (index + 1 < frames_.size()) return index + 1;
    return has_ring_ ? 1 : 0;
}

const char* describe(Error error) {
    switch (error) {
    case Error::None:
        return "no fault";
    case Error::FileTooShort:
        return "shorter than an FLI header";
    case Error::NotFli:
        return "not an FLI file";
    case Error::WrongScreen:
        return "not a 320x200 animation";
    case Error::NoFrames:
        return "no frames";
    case Error::FrameTruncated:
        return "a frame reaches past the end of the file";
    case Error::FrameTooSmall:
        return "a frame is smaller than its header";
    case Error::BadFrameMagic:
        return "a frame without its magic number";
    case Error::ChunkTruncated:
        return "a chunk reaches past the end of its frame";
    case Error::ChunkTooSmall:
        return "a chunk is smaller than its header";
    case Error::DataTruncated:
        return "a chunk ends inside its data";
    case Error::ColoursPastTable:
        return "colours past register 255";
    case Error::LinesPastScreen:
        return "lines past the bottom of the screen";
    case Error::RunPastScreen:
        return "a run past the end of the screen";
    case Error::ZeroRun:
        return "a byte run of length 0";
    }
    return "unknown fault";
}

} // namespace zelvane::fli
