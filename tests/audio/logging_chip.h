// A chip that keeps every register write with the frame it came at, for the sequencer and synth
// tests; it renders silence and counts frames.
#pragma once

#include "opl_chip.h"
#include "opl_voices.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

namespace zelvane::audio {
inline void PrintTo(const OplPitch& p, std::ostream* os) {
    *os << "fnum " << p.fnum << " block " << int(p.block);
}
} // namespace zelvane::audio

namespace zelvane::audio::test {

// Named test cases print by name.
template <typename Case>
requires requires(Case c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

struct RegisterWrite {
    std::int64_t frame;
    std::uint16_t reg;
    std::uint8_t value;
};

class LoggingChip final : public OplChip {
  public:
    void write(std::uint16_t reg, std::uint8_t value) override {
        log.push_back({frame, reg, value});
        regs[reg & 0x1FF] = value;
    }
    void generate(std::span<std::int16_t> stereo) override {
        std::fill(stereo.begin(), stereo.end(), 0);
        frame += std::int64_t(stereo.size() / 2);
    }
    void reset() override {
        regs.fill(0);
        ++resets;
    }

    std::vector<RegisterWrite> log;
    std::array<std::uint8_t, 0x200> regs{};
    std::int64_t frame = 0;
    int resets = 0;
};

inline int voice_bank(int voice) {
    return voice < 9 ? 0x000 : 0x100;
}
// The modulator's register offset of a voice; the carrier's is 3 more.
inline int modulator_offset(int voice) {
    return voice_bank(voice) + voice % 9 % 3 + 8 * (voice % 9 / 3);
}

struct KeyEvent {
    std::int64_t frame;
    int voice;
    OplPitch pitch;
};

// Every change of a voice's key bit in the log, on (true) or off (false).
inline std::vector<KeyEvent> key_changes(const std::vector<RegisterWrite>& log, bool on) {
    std::vector<KeyEvent> found;
    std::array<std::uint8_t, 0x200> regs{};
    for (const RegisterWrite& w : log) {
        const int low = w.reg & 0xFF;
        if (low >= 0xB0 && low <= 0xB8) {
            const bool was = regs[w.reg] & 0x20;
            const bool is = w.value & 0x20;
            if (was != is && is == on) {
                const int voice = (w.reg >> 8) * 9 + (low - 0xB0);
                const OplPitch pitch{std::uint16_t((w.value & 3) << 8 | regs[std::size_t(w.reg - 0x10)]),
                                     std::uint8_t(w.value >> 2 & 7)};
                found.push_back({w.frame, voice, pitch});
            }
        }
        regs[w.reg] = w.value;
    }
    return found;
}
inline std::vector<KeyEvent> key_ons(const std::vector<RegisterWrite>& log) {
    return key_changes(log, true);
}
inline std::vector<KeyEvent> key_offs(const std::vector<RegisterWrite>& log) {
    return key_changes(log, false);
}

inline std::vector<std::int64_t> frames_of(const std::vector<KeyEvent>& events) {
    std::vector<std::int64_t> frames;
    for (const KeyEvent& e : events)
        frames.push_back(e.frame);
    return frames;
}

inline bool any_voice_keyed(const std::array<std::uint8_t, 0x200>& regs) {
    for (int voice = 0; voice < opl_voice_count; ++voice)
        if (regs[std::size_t(voice_bank(voice) + 0xB0 + voice % 9)] & 0x20) return true;
    return false;
}

} // namespace zelvane::audio::test
