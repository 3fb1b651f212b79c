// Which of the chip's voices a new note gets: a free voice, the one released longest ago so that
// recent release tails ring on; when every voice is busy, the oldest note gives its voice up.
#pragma once

#include "opl_voices.h"

#include <array>
#include <cstdint>

namespace zelvane::audio {

class VoiceAllocator {
  public:
    struct Grant {
        int voice;
        bool stolen; // the voice still held a note, which the caller must end first
    };

    VoiceAllocator();

    // -1 when no voice can be had (every voice set aside).
    Grant acquire();
    void release(int voice);
    void release_all();
    // Voices set aside (rhythm mode) are never granted; setting one aside frees it.
    void set_available(int voice, bool available);

  private:
    struct Slot {
        bool available = true;
        bool busy = false;
        std::uint64_t since = 0; // when it was last granted or released
    };
    std::array<Slot, opl_voice_count> slots_;
    std::uint64_t clock_ = 0;
};

} // namespace zelvane::audio
