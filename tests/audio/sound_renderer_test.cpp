// The machine's sound card from both sides: programs take the FM port and the sample channel and
// write them, the renderer plays them in whatever blocks its output asks for; a write lands at its
// stamp, samples are mixed at their own rate, and a holder that dies has its voices keyed off.
#include "sound_renderer.h"

#include "sound_effect.h"
#include "temp_dir.h"

#include "fm_bank.h"
#include "fm_port.h"
#include "opl_voices.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zelvane::audio::test {
namespace {

const FmPatch sustained_sine = {{0x21, 0x3F, 0xF0, 0x0F, 0}, {0x21, 0x00, 0xF0, 0x0F, 0}, 0x00, 0};

class Card : public testing::Test {
  protected:
    Card() {
        std::string error;
        auto made = create_machine({.time_scale = 0, .start_display = false}, &error);
        EXPECT_TRUE(made) << error;
        mapping_ = std::move(*made);
        use_machine(mapping_.get());
    }
    ~Card() override { use_machine(nullptr); }
    Machine& m() { return *mapping_.get(); }

    // A held sine on voice 0, keyed on at chip sample `at`.
    void play_note(std::uint64_t at) { play_note_on(m(), at); }
    static void play_note_on(Machine& machine, std::uint64_t at) {
        FmPortChip port(machine, at);
        OplVoices voices(port);
        voices.initialise();
        voices.set_patch(0, sustained_sine, 0);
        voices.key_on(0, opl_pitch(69));
    }

    static std::vector<std::int16_t> render(SoundRenderer& renderer, std::size_t frames,
                                            std::size_t block_frames = 1024) {
        std::vector<std::int16_t> out(2 * frames);
        for (std::size_t done = 0; done < frames; done += block_frames)
            renderer.render(std::span(out).subspan(2 * done, 2 * std::min(block_frames, frames - done)));
        return out;
    }

    MachineMapping mapping_;
};

double rms(const std::vector<std::int16_t>& stereo, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = 2 * from; i < 2 * to; ++i)
        sum += double(stereo[i]) * stereo[i];
    return std::sqrt(sum / double(2 * (to - from)));
}

// A process of ours that has ended and been reaped: a pid nobody holds now.
pid_t ended_process() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST_F(Card, APortLeftByAProgramThatEndedIsTakenWithItsVoicesKeyedOffFirst) {
    m().hardware.sound.fm.owner.store(ended_process());
    ASSERT_TRUE(fm_claim(m()));
    EXPECT_EQ(m().hardware.sound.fm.owner.load(), getpid());
    ASSERT_EQ(m().hardware.sound.fm.written.load(), 1u);
    EXPECT_EQ(m().hardware.sound.fm.ring[0].reg, kFmKeysOff);
}

TEST_F(Card, APortHeldByAProgramStillRunningIsRefused) {
    m().hardware.sound.fm.owner.store(getppid());
    EXPECT_FALSE(fm_claim(m()));
    EXPECT_FALSE(fm_push(m(), {0, 0xB0, 0x20}));
    EXPECT_EQ(m().hardware.sound.fm.written.load(), 0u);
}

TEST_F(Card, WithoutAPlayerTheClockRunsWithTheMachinesAndWithOneItCountsWhatWasPlayed) {
    const std::uint64_t before = sound_clock(m());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::uint64_t later = sound_clock(m());
    EXPECT_GT(later, before);

    SoundRenderer renderer(m());
    EXPECT_TRUE(sound_player_present(m()));
    const std::uint64_t from = sound_clock(m());
    EXPECT_GE(from, later); // never back
    render(renderer, 4096);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(sound_clock(m()), from + 4096);
}

class BlockSize : public Card, public testing::WithParamInterface<std::size_t> {};

TEST_P(BlockSize, AWriteLandsAtItsStampSoEveryBlockSizeRendersTheSame) {
    auto one_rendering = [&](std::size_t block_frames) {
        // a machine of its own each time, its clock at zero
        auto made = create_machine({.time_scale = 0, .start_display = false});
        Machine& machine = *made->get();
        EXPECT_TRUE(fm_claim(machine));
        SoundRenderer renderer(machine);
        machine.hardware.sound.clock.store(0);
        play_note_on(machine, 3000);
        return render(renderer, 8192, block_frames);
    };
    const std::vector<std::int16_t> reference = one_rendering(8192);
    EXPECT_EQ(rms(reference, 0, 3000), 0.0) << "sound before the key went down";
    EXPECT_GT(rms(reference, 4000, 8192), 1000.0);
    EXPECT_EQ(one_rendering(GetParam()), reference);
}

INSTANTIATE_TEST_SUITE_P(Frames, BlockSize, testing::Values(1, 100, 1024, 2999, 3001),
                         [](const auto& info) { return std::to_string(info.param) + "Frames"; });

TEST_F(Card, TheSampleChannelIsMixedAtItsOwnRateAndCountedAsPlayed) {
    SoundRenderer renderer(m());
    ASSERT_TRUE(samples_claim(m(), kChipRate / 2));
    const std::vector<std::int16_t> frames(1000, 1000);
    ASSERT_EQ(samples_push(m(), frames.data(), frames.size()), frames.size());
    const auto out = render(renderer, 4096);
    // half the chip's rate: each frame is heard for two chip samples, on both sides
    for (std::size_t f : {0, 1, 1000, 1997}) {
        EXPECT_EQ(out[2 * f], 1000) << f;
        EXPECT_EQ(out[2 * f + 1], 1000) << f;
    }
    EXPECT_EQ(rms(out, 2001, 4096), 0.0);
    EXPECT_EQ(samples_unplayed(m()), 0u);
}

TEST_F(Card, AHolderThatDiesWithAKeyDownIsKeyedOffByThePlayer) {
    SoundRenderer renderer(m());
    const std::uint64_t at = sound_clock(m());
    const pid_t child = fork();
    if (child == 0) {
        // the holder: takes the port, keys a note on and dies without a word
        if (fm_claim(m())) play_note(at);
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    const auto out = render(renderer, 3 * kChipRate);
    // its writes are played, then its note is keyed off and rings out
    EXPECT_GT(rms(out, 100, 1024), 1000.0);
    EXPECT_EQ(rms(out, 2 * kChipRate, 3 * kChipRate), 0.0) << "the note sounds on";
    EXPECT_EQ(m().hardware.sound.fm.owner.load(), 0);
}

// The window's output is off while the card rests; a sound effect that comes then waits for it to
// wake and is heard whole, not counted as played by the machine's clock meanwhile.
TEST_F(Card, ASoundEffectWakesARestingPlayerAndIsHeardWhole) {
    TempDir dir;
    const std::string wav = dir.file("kyrl.dat");
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(wav.c_str(), SFM_WRITE, &info);
    const std::vector<std::int16_t> click(2205, 4000); // a tenth of a second
    sf_write_short(file, click.data(), sf_count_t(click.size()));
    sf_close(file);

    SoundRenderer renderer(m());
    renderer.suspend();
    std::string problem = "not played";
    std::thread effect([&] { problem = play_wav_file(wav.c_str()); });
    const bool rang = sound_wait_for_work(m(), 2000);
    renderer.resume();
    std::vector<std::int16_t> heard;
    std::vector<std::int16_t> block(2 * 1024);
    for (int i = 0; i < 100 && (samples_unplayed(m()) > 0 || heard.empty()); ++i) {
        renderer.render(block);
        heard.insert(heard.end(), block.begin(), block.end());
    }
    effect.join();
    EXPECT_TRUE(rang) << "the doorbell never rang";
    EXPECT_EQ(problem, "");
    const auto loud = std::size_t(std::count(heard.begin(), heard.end(), std::int16_t(4000)));
    // 2205 frames at 22050 Hz are 4972 chip samples, on both sides
    EXPECT_NEAR(double(loud) / 2, 2205.0 * kChipRate / 22050, 4.0);
}

} // namespace
} // namespace zelvane::audio::test
