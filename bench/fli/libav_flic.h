// The anchor of the FLI benchmark: libavcodec's flic decoder, opened once in this process with
// the file's 128-byte header as its extradata (as its demuxer gives it) and fed one frame, its
// 16-byte header included, a packet.  The packets are made once, padded as the codec asks and
// counted by reference, so that feeding them again copies nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct AVCodecContext;
struct AVPacket;
struct AVFrame;

class LibavFlic {
  public:
    // An error text in `why` and a decoder that is not ready() when the codec will not open.
    LibavFlic(std::span<const std::uint8_t> file_header, int width, int height, const char** why);
    ~LibavFlic();
    LibavFlic(const LibavFlic&) = delete;
    LibavFlic& operator=(const LibavFlic&) = delete;

    bool ready() const { return context_ != nullptr; }
    // Makes a packet of each frame, in order; false when out of memory.
    bool load(const std::vector<std::span<const std::uint8_t>>& frames);
    std::size_t frames() const { return packets_.size(); }
    // Decodes frame `index` of those loaded; false when the codec refuses it or gives no picture.
    bool decode(std::size_t index);
    // The picture after the last frame: one palette index a pixel, `stride` bytes a row.
    const std::uint8_t* pixels() const;
    int stride() const;

  private:
    AVCodecContext* context_ = nullptr;
    std::vector<AVPacket*> packets_;
    AVFrame* picture_ = nullptr;
};
