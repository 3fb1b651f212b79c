// Voice allocation over the chip's eighteen voices, by age.
#include "voice_allocator.h"

namespace zelvane::audio {

VoiceAllocator::VoiceAllocator() {
    release_all();
}

VoiceAllocator::Grant VoiceAllocator::acquire() {
    int free = -1;
    int oldest = -1;
    for (int v = 0; v < opl_voice_count; ++v) {
        const Slot& slot = slots_[std::size_t(v)];
        if (!slot.available) continue;
        if (!slot.busy && (free < 0 || slot.since < slots_[std::size_t(free)].since)) free = v;
        if (slot.busy && (oldest < 0 || slot.since < slots_[std::size_t(oldest)].since)) oldest = v;
    }
    const int voice = free >= 0 ? free : oldest;
    if (voice < 0) return {-1, false};
    Slot& slot = slots_[std::size_t(voice)];
    const bool stolen = slot.busy;
    slot.busy = true;
    slot.since = ++clock_;
    return {voice, stolen};
}

void VoiceAllocator::release(int voice) {
    Slot& slot = slots_[std::size_t(voice)];
    if (!slot.busy) return;
    slot.busy = false;
    slot.since = ++clock_;
}

void VoiceAllocator::release_all() {
    // voices are handed out in order when none has played yet
    for (int v = 0; v < opl_voice_count; ++v) {
        slots_[std::size_t(v)].busy = false;
        slots_[std::size_t(v)].since = std::uint64_t(v);
    }
    clock_ = opl_voice_count;
}

void VoiceAllocator::set_available(int voice, bool available) {
    Slot& slot = slots_[std::size_t(voice)];
    slot.available = available;
    if (!available) slot.busy = false;
}

} // namespace zelvane::audio
