// FLI animations as data: the 128-byte file header, the index of frames with the
// ring frame that leads back to the first, and the chunks of one frame decoded into a
// 320x200 picture and its 6-bit colour table.  Pure functions over byte spans: no machine.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zelvane::fli {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;
inline constexpr int kPixels = kWidth * kHeight;
inline constexpr int kColours = 256;
inline constexpr std::size_t kFileHeaderBytes = 128;
inline constexpr std::size_t kFrameHeaderBytes = 16;
inline constexpr std::size_t kChunkHeaderBytes = 6;
inline constexpr std::uint16_t kFileMagic = 0xAF11;
inline constexpr std::uint16_t kFrameMagic = 0xF1FA;

enum class ChunkType : std::uint16_t {
    Colour = 11,    // packets of 6-bit colour triples
    LineDelta = 12, // changed lines against the previous picture
    Black = 13,     // the whole picture in colour 0
    ByteRun = 15,   // a full picture, run-length coded line by line
    Copy = 16,      // a full picture, 64000 raw bytes
};

enum class Error {
    None,
    FileTooShort,     // shorter than the file header
    NotFli,           // the header's magic is not 0xAF11
    WrongScreen,      // the header's picture is not 320 x 200
    NoFrames,         // the header counts no frame
    FrameTruncated,   // a frame reaches past the end of the file
    FrameTooSmall,    // a frame's size is smaller than its own header
    BadFrameMagic,    // a frame header without 0xF1FA
    ChunkTruncated,   // a chunk reaches past the end of its frame
    ChunkTooSmall,    // a chunk's size is smaller than its own header
    DataTruncated,    // a chunk ends before its packets do
    ColoursPastTable, // a colour packet reaches past register 255
    LinesPastScreen,  // a line delta reaches past line 199
    RunPastScreen,    // a run or literal reaches past the last pixel of the screen
    ZeroRun,          // a byte-run count of 0, which no writer produces
};

// A short English description for messages.
const char* describe(Error error);

// What the screen shows after a frame: one colour index per pixel and the colour registers.
struct Picture {
    std::array<std::uint8_t, kPixels> pixels{};
    std::array<std::uint8_t, kColours * 3> dac{}; // 6-bit red, green, blue per register
    // The registers the last decoded frame changed, [dac_first, dac_end); empty when equal.
    int dac_first = 0;
    int dac_end = 0;
};

// Applies one frame's chunks to the picture (the previous picture is the base of a delta).
// The screen is one run of 64000 bytes: a packet that passes the end of its line goes on at
// the start of the next, as the writers in wide use expect; only the screen's end is a wall.
// After an error the picture holds what the chunks before the fault produced.
Error decode_frame(std::span<const std::uint8_t> chunks, std::uint16_t chunk_count, Picture& picture);

struct Header {
    std::uint32_t file_size; // as recorded; the file's real length is what counts
    std::uint16_t frames;    // without the ring frame
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t depth;
    std::uint16_t flags;
    std::uint16_t speed_ticks; // interval between frames in 1/70 s
};

struct Frame {
    std::span<const std::uint8_t> chunks; // the frame's bytes after its header
    std::uint16_t chunk_count;
};

// The header alone: None for a file of the 320x200 screen with at least one frame.
Error read_header(std::span<const std::uint8_t> file, Header& out);

// The length of the frame whose 16-byte header starts `frame`, checked against the `left`
// bytes of the file from there (the header included).
Error frame_size(std::span<const std::uint8_t> frame, std::size_t left, std::uint32_t& size);

// The frames of one file.  Holds views into the file's bytes, which must outlive it.
class Animation {
  public:
    // Reads the header and walks the frames.  The frame after the last counted one is taken as
    // the ring frame when it is there.  A first frame that does not lie inside the file is an
    // error; a later one ends the animation with the frames before it (see damage()).
    static Error open(std::span<const std::uint8_t> file, Animation& out);

    // Decodes every frame once, in file order, into `scratch`.  A first frame that does not
    // decode is the error; a later one ends the animation with the whole frames before it, and
    // the loop then goes round those from the first.
    Error check(Picture& scratch);

    const Header& header() const { return header_; }
    // The header's frames in order, then the ring frame when the file has one.
    std::span<const Frame> frames() const { return frames_; }
    bool has_ring() const { return has_ring_; }
    // The frame shown after frame `index`: once through, then the ring frame turns the last
    // picture back into the first and the loop goes on from the second frame.  A file without
    // a ring frame starts again from the first.
    std::size_t next(std::size_t index) const;
    // Why the animation stops short of the frames the header counts (and of the ring frame):
    // the fault of the first frame left out, or None when every frame is there and decodes.
    Error damage() const { return damage_; }

  private:
    // Keeps the frames before `index` (which is damaged) and no ring frame.
    void cut_at(std::size_t index, Error why);

    Header header_{};
    std::vector<Frame> frames_;
    bool has_ring_ = false;
    Error damage_ = Error::None;
};

} // namespace zelvane::fli
