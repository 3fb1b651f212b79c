// The file as a whole: the 128-byte header and the walk over the frames, each checked against
// the end of the file before anything is decoded.
#include "zelvane/fli_decoder.h"
#include "zelvane/little_endian.h"

namespace zelvane::fli {

namespace {

// Reads the frame header at `at`; on success `frame` views its chunks and `size` is its length.
Error read_frame(std::span<const std::uint8_t> file, std::size_t at, Frame& frame, std::size_t& size) {
    const std::size_t left = file.size() - at;
    if (left < kFrameHeaderBytes) return Error::FrameTruncated;
    if (le16(file, at + 4) != kFrameMagic) return Error::BadFrameMagic;
    const std::uint32_t recorded = le32(file, at);
    if (recorded < kFrameHeaderBytes) return Error::FrameTooSmall;
    if (recorded > left) return Error::FrameTruncated;
    size = recorded;
    frame.chunks = file.subspan(at + kFrameHeaderBytes, size - kFrameHeaderBytes);
    frame.chunk_count = le16(file, at + 6);
    return Error::None;
}

} // namespace

Error Animation::open(std::span<const std::uint8_t> file, Animation& out) {
    out = Animation{};
    if (file.size() < kFileHeaderBytes) return Error::FileTooShort;
    if (le16(file, 4) != kFileMagic) return Error::NotFli;
    Header& h = out.header_;
    h.file_size = le32(file, 0);
    h.frames = le16(file, 6);
    h.width = le16(file, 8);
    h.height = le16(file, 10);
    h.depth = le16(file, 12);
    h.flags = le16(file, 14);
    h.speed_ticks = le16(file, 16);
    if (h.width != kWidth || h.height != kHeight) return Error::WrongScreen;
    if (h.frames == 0) return Error::NoFrames;

    out.frames_.reserve(h.frames + 1u);
    std::size_t at = kFileHeaderBytes;
    for (unsigned i = 0; i < h.frames; ++i) {
        Frame frame{};
        std::size_t size = 0;
        if (Error e = read_frame(file, at, frame, size); e != Error::None) return e;
        out.frames_.push_back(frame);
        at += size;
    }
    // What follows the counted frames is the ring frame when it looks like a frame; a few
    // bytes of padding or trailing data are no frame at all.
    if (file.size() - at >= kFrameHeaderBytes && le16(file, at + 4) == kFrameMagic) {
        Frame ring{};
        std::size_t size = 0;
        if (Error e = read_frame(file, at, ring, size); e != Error::None) return e;
        out.frames_.push_back(ring);
        out.has_ring_ = true;
    }
    return Error::None;
}

std::size_t Animation::next(std::size_t index) const {
    if (index + 1 < frames_.size()) return index + 1;
    return has_ring_ ? 1 : 0;
}

Error check_frames(const Animation& animation, Picture& scratch) {
    for (const Frame& frame : animation.frames()) {
        if (Error e = decode_frame(frame.chunks, frame.chunk_count, scratch); e != Error::None) return e;
    }
    return Error::None;
}

const char* describe(Error error) {
    switch (error) {
    case Error::None: return "no fault";
    case Error::FileTooShort: return "shorter than an FLI header";
    case Error::NotFli: return "not an FLI file";
    case Error::WrongScreen: return "not a 320x200 animation";
    case Error::NoFrames: return "no frames";
    case Error::FrameTruncated: return "a frame reaches past the end of the file";
    case Error::FrameTooSmall: return "a frame is smaller than its header";
    case Error::BadFrameMagic: return "a frame without its magic number";
    case Error::ChunkTruncated: return "a chunk reaches past the end of its frame";
    case Error::ChunkTooSmall: return "a chunk is smaller than its header";
    case Error::DataTruncated: return "a chunk ends inside its data";
    case Error::ColoursPastTable: return "colours past register 255";
    case Error::LinesPastScreen: return "lines past the bottom of the screen";
    case Error::RunPastLine: return "a run past the end of its line";
    case Error::ZeroRun: return "a byte run of length 0";
    }
    return "unknown fault";
}

} // namespace zelvane::fli
