// One MIDI event stream read into channel messages and tempo changes at absolute ticks.
#include "midi_track.h"

#include <optional>

namespace zelvane::audio {
namespace {

class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool at_end() const { return pos_ >= bytes_.size(); }
    std::optional<std::uint8_t> byte() {
        if (at_end()) return std::nullopt;
        return bytes_[pos_++];
    }
    // A variable-length quantity of at most four bytes.
    std::optional<std::uint32_t> number() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto b = byte();
            if (!b) return std::nullopt;
            value = value << 7 | (*b & 0x7F);
            if (!(*b & 0x80)) return value;
        }
        return std::nullopt;
    }
    std::optional<std::span<const std::uint8_t>> take(std::uint32_t count) {
        if (count > bytes_.size() - pos_) return std::nullopt;
        auto part = bytes_.subspan(pos_, count);
        pos_ += count;
        return part;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

int data_bytes(std::uint8_t status) {
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

constexpr std::uint8_t meta_end_of_track = 0x2F;
constexpr std::uint8_t meta_tempo = 0x51;

} // namespace

Track read_track(std::span<const std::uint8_t> bytes) {
    Track track;
    Reader in(bytes);
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    while (!in.at_end()) {
        const auto delta = in.number();
        auto first = in.byte();
        if (!delta || !first) break;
        tick += *delta;
        std::uint8_t status = *first;
        if (status < 0x80) {
            // a data byte: the running status applies, and the byte is the first data byte
            if (!running) break;
            status = running;
        } else if (status < 0xF0) {
            running = status;
            first = in.byte();
            if (!first) break;
        } else if (status == 0xF0 || status == 0xF7) {
            const auto length = in.number();
            if (!length || !in.take(*length)) break;
            track.end_tick = tick;
            continue;
        } else if (status == 0xFF) {
            const auto type = in.byte();
            const auto length = type ? in.number() : std::nullopt;
            const auto data = length ? in.take(*length) : std::nullopt;
            if (!data) break;
            track.end_tick = tick;
            if (*type == meta_end_of_track) return track;
            if (*type == meta_tempo && data->size() == 3) {
                const std::uint32_t tempo = std::uint32_t((*data)[0]) << 16 | (*data)[1] << 8 | (*data)[2];
                if (tempo > 0) track.events.push_back({tick, 0xFF, 0, 0, tempo});
            }
            continue;
        } else {
            break; // system common and real-time bytes have no place in a file
        }
        const std::uint8_t data1 = *first & 0x7F;
        std::uint8_t data2 = 0;
        if (data_bytes(status) == 2) {
            const auto second = in.byte();
            if (!second) break;
            data2 = *second & 0x7F;
        }
        track.events.push_back({tick, status, data1, data2, 0});
        track.end_tick = tick;
    }
    return track;
}

} // namespace zelvane::audio
