// Handing the card on: the port read in stamp order as the renderer reads it, every write kept
// with the frame it lands before (a late one at the block's first), the register file followed
// so that a chip that missed blocks can be given the whole state again.
#include "card_relay.h"

#include "opl_registers.h"
#include "port_queue.h"
#include "sample_stepper.h"

namespace zelvane::audio {

CardRelay::CardRelay(Machine& machine) : machine_(machine), samples_(std::make_unique<SampleStepper>()) {
    sound_player_attach(machine_);
}

CardRelay::~CardRelay() {
    sound_player_detach(machine_);
}

void CardRelay::suspend() {
    sound_player_rest(machine_);
}

void CardRelay::resume() {
    sound_player_wake(machine_);
}

void CardRelay::hand_on(Block& block, std::uint32_t offset, std::uint16_t reg, std::uint8_t value) {
    block.writes.push_back({offset, reg, value});
    if (reg == kFmResetChip)
        registers_.fill(0);
    else if (reg == kFmKeysOff)
        key_everything_off(registers_, [this](std::uint16_t r, std::uint8_t v) { registers_[r] = v; });
    else if (reg < registers_.size())
        registers_[reg] = value;
}

// The chip from its power-on state to the one the writes so far have made: the OPL3's mode and
// its four-operator pairs first, as they decide how the voices' registers are taken.
void CardRelay::hand_on_state(Block& block) {
    const OplRegisters state = registers_;
    hand_on(block, 0, kFmResetChip, 0);
    for (std::uint16_t reg : {0x105, 0x104})
        if (state[reg]) hand_on(block, 0, reg, state[reg]);
    for (std::uint16_t reg = 0; reg < state.size(); ++reg)
        if (state[reg] && reg != 0x104 && reg != 0x105) hand_on(block, 0, reg, state[reg]);
}

void CardRelay::next(Block& block, std::uint32_t frames) {
    SoundCard& card = machine_.hardware.sound;
    if (auto last = fm_release_if_gone(machine_)) keys_off_after_ = last;
    const std::uint64_t from = card.clock.load(std::memory_order_relaxed);
    block.from = from;
    block.frames = frames;
    block.writes.clear();
    block.samples.clear();
    if (restate_.exchange(false)) hand_on_state(block);
    {
        PortQueue queue(card.fm);
        if (keys_off_after_ && queue.applied() >= *keys_off_after_) {
            hand_on(block, 0, kFmKeysOff, 0);
            keys_off_after_.reset();
        }
        // a write stamped before `from` came late: it lands at once, as the renderer has it
        while (const FmWrite* w = queue.front()) {
            if (w->at >= from + frames) break;
            hand_on(block, w->at > from ? std::uint32_t(w->at - from) : 0, w->reg, w->value);
            queue.pop();
        }
    }
    block.samples.assign(frames, 0);
    if (!samples_->step(card.samples, frames, [&block](std::size_t f, int v) { block.samples[f] = std::int16_t(v); }))
        block.samples.clear();
    resting_ = !any_key_down(registers_) && samples_unplayed(machine_) == 0;
    card.clock.store(from + frames, std::memory_order_release);
}

} // namespace zelvane::audio
