// The card handed on to a chip elsewhere: played block after block on a chip of its own, the
// relay's writes make what the renderer makes of the same port, whatever the block size; the
// sample channel comes at the chip's rate as the renderer mixes it; a chip that missed blocks is
// given the whole state; a holder that dies is keyed off in the blocks; the relay rests while no
// key is down and no sample waits.
#include "card_relay.h"
#include "sound_renderer.h"

#include "fm_bank.h"
#include "fm_port.h"
#include "fm_renderer.h"
#include "opl_voices.h"

#include <gtest/gtest.h>

#include <deque>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zelvane::audio::test {
namespace {

const FmPatch sustained_sine = {{0x21, 0x3F, 0xF0, 0x0F, 0}, {0x21, 0x00, 0xF0, 0x0F, 0}, 0x00, 0};
const FmPatch plucked = {{0x01, 0x10, 0xF4, 0x55, 0}, {0x01, 0x00, 0xF3, 0x56, 1}, 0x0A, 0};

MachineMapping new_machine() {
    std::string error;
    auto made = create_machine({.time_scale = 0, .start_display = false}, &error);
    EXPECT_TRUE(made) << error;
    return std::move(*made);
}

// Two voices in the OPL3's mode, a key going up and a pitch bent across blocks.
void play_phrase(Machine& machine) {
    EXPECT_TRUE(fm_claim(machine));
    FmPortChip port(machine, 0);
    OplVoices voices(port);
    voices.initialise();
    voices.set_patch(0, sustained_sine, 0);
    voices.set_patch(10, plucked, 4);
    port.pass(1500);
    voices.key_on(0, opl_pitch(69));
    port.pass(2500);
    voices.key_on(10, opl_pitch(76));
    port.pass(2049);
    voices.set_pitch(0, opl_pitch(71));
    port.pass(3000);
    voices.key_off(0);
    port.pass(1);
    voices.key_off(10);
}

// The chip elsewhere: each block's writes land at its start plus their offset.
struct FarChip {
    struct Queue {
        std::deque<FmWrite> writes;
        const FmWrite* front() const { return writes.empty() ? nullptr : &writes.front(); }
        void pop() { writes.pop_front(); }
    };
    void play(const CardRelay::Block& block, std::vector<std::int16_t>& out) {
        for (const CardRelay::Write& w : block.writes)
            queue.writes.push_back({at + w.offset, w.reg, w.value});
        std::vector<std::int16_t> samples(2 * std::size_t(block.frames));
        chip.render(samples, at, queue);
        out.insert(out.end(), samples.begin(), samples.end());
        at += block.frames;
    }
    FmRenderer chip;
    Queue queue;
    std::uint64_t at = 0;
};

constexpr std::size_t kFrames = 16384;

std::vector<std::int16_t> rendered_here(std::size_t block_frames) {
    MachineMapping mapping = new_machine();
    Machine& machine = *mapping.get();
    SoundRenderer renderer(machine);
    machine.hardware.sound.clock.store(0);
    play_phrase(machine);
    std::vector<std::int16_t> out(2 * kFrames);
    for (std::size_t done = 0; done < kFrames; done += block_frames)
        renderer.render(std::span(out).subspan(2 * done, 2 * std::min(block_frames, kFrames - done)));
    return out;
}

class RelayBlocks : public testing::TestWithParam<std::uint32_t> {};

TEST_P(RelayBlocks, PlayedOneAfterAnotherMakeWhatTheRendererMakes) {
    const std::vector<std::int16_t> reference = rendered_here(1024);
    MachineMapping mapping = new_machine();
    Machine& machine = *mapping.get();
    CardRelay relay(machine);
    machine.hardware.sound.clock.store(0);
    play_phrase(machine);
    FarChip far;
    std::vector<std::int16_t> out;
    CardRelay::Block block;
    for (std::uint64_t done = 0; done < kFrames; done += block.frames) {
        relay.next(block, std::uint32_t(std::min<std::uint64_t>(GetParam(), kFrames - done)));
        EXPECT_EQ(block.from, done);
        for (const CardRelay::Write& w : block.writes)
            ASSERT_LT(w.offset, block.frames);
        far.play(block, out);
    }
    ASSERT_EQ(out.size(), reference.size());
    EXPECT_EQ(out, reference);
    EXPECT_EQ(machine.hardware.sound.clock.load(), kFrames);
}

INSTANTIATE_TEST_SUITE_P(Frames, RelayBlocks, testing::Values(1, 994, 1500, 2049, 4096),
                         [](const auto& info) { return std::to_string(info.param) + "Frames"; });

TEST(CardRelay, AWriteThatCameLateLandsAtTheNextBlocksStart) {
    MachineMapping mapping = new_machine();
    Machine& machine = *mapping.get();
    CardRelay relay(machine);
    machine.hardware.sound.clock.store(0);
    ASSERT_TRUE(fm_claim(machine));
    CardRelay::Block block;
    relay.next(block, 1000);
    ASSERT_TRUE(fm_push(machine, {10, 0x20, 0x21})); // stamped for a block already made
    ASSERT_TRUE(fm_push(machine, {1999, 0x40, 0x10}));
    ASSERT_TRUE(fm_push(machine, {2000, 0x60, 0xF0})); // the first frame of the block after
    relay.next(block, 1000);
    ASSERT_EQ(block.writes.size(), 2u);
    EXPECT_EQ(block.writes[0].offset, 0u);
    EXPECT_EQ(block.writes[1].offset, 999u);
    relay.next(block, 1000);
    ASSERT_EQ(block.writes.size(), 1u);
    EXPECT_EQ(block.writes[0].offset, 0u);
    EXPECT_EQ(block.writes[0].reg, 0x60);
}

TEST(CardRelay, TheSampleChannelComesAtTheChipsRateAsTheRendererMixesIt) {
    std::vector<std::int16_t> ramp(3000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = std::int16_t(i * 7 - 9000);
    auto channel_on = [&](Machine& machine) {
        ASSERT_TRUE(samples_claim(machine, 22050));
        ASSERT_EQ(samples_push(machine, ramp.data(), ramp.size()), ramp.size());
    };
    MachineMapping here = new_machine();
    SoundRenderer renderer(*here.get());
    channel_on(*here.get());
    MachineMapping there = new_machine();
    CardRelay relay(*there.get());
    channel_on(*there.get());

    std::vector<std::int16_t> mixed(2 * 994);
    CardRelay::Block block;
    for (int b = 0; b < 8; ++b) {
        renderer.render(mixed);
        relay.next(block, 994);
        if (b >= 7) { // the ramp (6803 chip frames) is over
            EXPECT_TRUE(block.samples.empty());
            continue;
        }
        ASSERT_EQ(block.samples.size(), 994u);
        for (std::size_t f = 0; f < 994; ++f)
            ASSERT_EQ(block.samples[f], mixed[2 * f]) << "block " << b << " frame " << f;
    }
    EXPECT_EQ(samples_unplayed(*there.get()), 0u);
}

TEST(CardRelay, AChipThatMissedBlocksIsGivenTheModeThePairsThenEveryRegister) {
    MachineMapping mapping = new_machine();
    Machine& machine = *mapping.get();
    CardRelay relay(machine);
    ASSERT_TRUE(fm_claim(machine));
    const std::uint64_t at = sound_clock(machine);
    for (const auto& [reg, value] : std::vector<std::pair<std::uint16_t, std::uint8_t>>{
             {0x20, 0x21}, {0xB0, 0x31}, {0x104, 0x01}, {0x105, 0x01}, {0x1C0, 0x30}, {0x40, 0x00}})
        ASSERT_TRUE(fm_push(machine, {at, reg, value}));
    CardRelay::Block block;
    relay.next(block, 994);
    relay.restate();
    relay.next(block, 994);
    std::vector<std::pair<std::uint16_t, std::uint8_t>> given;
    for (const CardRelay::Write& w : block.writes) {
        EXPECT_EQ(w.offset, 0u);
        given.emplace_back(w.reg, w.value);
    }
    const std::vector<std::pair<std::uint16_t, std::uint8_t>> expected{{kFmResetChip, 0}, {0x105, 0x01}, {0x104, 0x01},
                                                                       {0x20, 0x21},      {0xB0, 0x31},  {0x1C0, 0x30}};
    EXPECT_EQ(given, expected);
    relay.next(block, 994);
    EXPECT_TRUE(block.writes.empty()) << "given once";
}

TEST(CardRelay, AHolderThatDiesWithAKeyDownIsKeyedOffInTheBlocksAndTheRelayRests) {
    MachineMapping mapping = new_machine();
    Machine& machine = *mapping.get();
    CardRelay relay(machine);
    const std::uint64_t at = sound_clock(machine);
    const pid_t child = fork();
    if (child == 0) {
        if (fm_claim(machine)) fm_push(machine, {at, 0xB0, 0x31});
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    CardRelay::Block block;
    relay.next(block, 994);
    std::vector<std::uint16_t> regs;
    for (const CardRelay::Write& w : block.writes)
        regs.push_back(w.reg);
    relay.next(block, 994);
    for (const CardRelay::Write& w : block.writes)
        regs.push_back(w.reg);
    EXPECT_EQ(regs, (std::vector<std::uint16_t>{0xB0, kFmKeysOff}));
    EXPECT_TRUE(relay.resting());
}

TEST(CardRelay, RestsOnlyWhileNoKeyIsDownAndNoSampleWaits) {
    MachineMapping mapping = new_machine();
    Machine& machine = *mapping.get();
    CardRelay relay(machine);
    ASSERT_TRUE(fm_claim(machine));
    CardRelay::Block block;
    relay.next(block, 994);
    EXPECT_TRUE(relay.resting()) << "a card never written";
    ASSERT_TRUE(fm_push(machine, {sound_clock(machine), 0x1B3, 0x31}));
    relay.next(block, 994);
    EXPECT_FALSE(relay.resting()) << "a key down in the second register set";
    ASSERT_TRUE(fm_push(machine, {sound_clock(machine), 0x1B3, 0x11}));
    relay.next(block, 994);
    EXPECT_TRUE(relay.resting()) << "the key up: only its release is left";
    ASSERT_TRUE(samples_claim(machine, kChipRate));
    const std::vector<std::int16_t> sound(5000, 100);
    samples_push(machine, sound.data(), sound.size());
    relay.next(block, 994);
    EXPECT_FALSE(relay.resting()) << "a sound effect still playing";
}

} // namespace
} // namespace zelvane::audio::test
