// The RIFF layout: "RIFF", the size of what follows, "WAVE"; a "fmt " chunk (PCM, one channel,
// the rate, bytes a second, bytes a frame, bits a sample); a "data" chunk of little-endian samples.
#include "sounds/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace zelvane::sounds {
namespace {

void put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}
void put(std::vector<std::uint8_t>& out, std::string_view tag) {
    out.insert(out.end(), tag.begin(), tag.end());
}

} // namespace

std::vector<std::uint8_t> write_wav(std::span<const float> samples, int rate) {
    constexpr int channels = 1, bits = 16, frame_bytes = channels * bits / 8;
    const auto data_bytes = std::uint32_t(samples.size() * frame_bytes);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data_bytes);
    put(out, "RIFF");
    put(out, 36 + data_bytes, 4);
    put(out, "WAVE");
    put(out, "fmt ");
    put(out, 16, 4);
    put(out, 1, 2); // PCM
    put(out, channels, 2);
    put(out, std::uint32_t(rate), 4);
    put(out, std::uint32_t(rate * frame_bytes), 4);
    put(out, frame_bytes, 2);
    put(out, bits, 2);
    put(out, "data");
    put(out, data_bytes, 4);
    for (float s : samples) {
        const long value = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        put(out, std::uint32_t(std::int16_t(value)) & 0xFFFF, 2);
    }
    return out;
}

} // namespace zelvane::sounds
