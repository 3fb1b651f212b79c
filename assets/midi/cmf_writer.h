// Writes a score as a Creative Music File: the "CTMF" header with its tables, one 16-byte FM
// instrument record per instrument, and the music block, a single MIDI-like stream of channel
// messages whose delta times count the clock ticks of the header's rate.
#pragma once

#include "midi/bytes.h"
#include "midi/opl_instrument.h"
#include "midi/score.h"

#include <span>
#include <string>
#include <vector>

namespace zelvane::midi {

// The rate of the music block's clock; the players' timer runs at it.
inline constexpr std::uint16_t cmf_clock_ticks_per_second = 96;

struct CmfText {
    std::string title; // each one empty for none
    std::string composer;
    std::string remarks; // at most 32 bytes
};

// A part's program numbers the instrument it plays among `instruments`. The file carries no
// channel volume, so each part's volume is folded into its velocities.
Bytes write_cmf(const Score& score, std::span<const OplInstrument> instruments, const CmfText& text);

// What a score must keep to as a Creative Music File, beyond problems(): programs that name an
// instrument, no percussion channel (the FM voices play melody only here), no more notes at once
// than the chip's nine voices, no note shorter than a clock tick, texts that fit.
std::vector<std::string> cmf_problems(const Score& score, std::span<const OplInstrument> instruments,
                                      const CmfText& text);

} // namespace zelvane::midi
