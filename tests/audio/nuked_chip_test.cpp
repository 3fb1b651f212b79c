// The emulated chip driven by the sequencer, rendered offline: Standard MIDI Files written by
// abc2midi from the tunes in fixtures/ come out as sound, notes sound at their pitch, and the
// chip rests only when nothing can be heard.
#include "nuked_chip.h"

#include <zelvane/sound_card.h>

#include "opl_voices.h"
#include "sequencer.h"
#include "song_bytes.h"
#include "song_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include "zelvane/test/case_name.h"

namespace zelvane::audio::test {
namespace {

constexpr int rate = 44100;

std::vector<std::int16_t> render(Sequencer& sequencer, double seconds) {
    std::vector<std::int16_t> out(2 * std::size_t(seconds * rate));
    for (std::size_t at = 0; at < out.size(); at += 2 * 512)
        sequencer.render(std::span(out).subspan(at, std::min<std::size_t>(2 * 512, out.size() - at)));
    return out;
}

// Root mean square of one channel (0 left, 1 right) over frames [from, to).
double rms(const std::vector<std::int16_t>& stereo, std::size_t from, std::size_t to, int channel = 0) {
    double sum = 0;
    for (std::size_t f = from; f < to; ++f)
        sum += double(stereo[2 * f + std::size_t(channel)]) * stereo[2 * f + std::size_t(channel)];
    return std::sqrt(sum / double(to - from));
}

class AbcFixture : public testing::TestWithParam<const char*> {};

TEST_P(AbcFixture, RendersSoundFromStartToEnd) {
    const std::string path = std::string(AUDIO_FIXTURE_DIR) + "/" + GetParam() + ".mid";
    std::array<std::uint8_t, song_buffer_bytes> buffer{};
    ASSERT_TRUE(read_song_file(path.c_str(), buffer)) << path;
    Song song = read_song(buffer);
    ASSERT_EQ(song.format, SongFormat::midi);
    const double seconds = double(song.length_ns) / 1e9;
    ASSERT_GT(seconds, 2.0);

    NukedChip chip(rate);
    Sequencer sequencer(chip, rate);
    sequencer.start(song, 1);
    const auto pcm = render(sequencer, seconds + 0.5);
    // every half second of the song is heard, on both sides
    const std::size_t half_second = rate / 2;
    for (std::size_t from = 0; from + half_second <= std::size_t(seconds * rate); from += half_second) {
        EXPECT_GT(rms(pcm, from, from + half_second, 0), 100.0) << "left, at " << double(from) / rate << " s";
        EXPECT_GT(rms(pcm, from, from + half_second, 1), 100.0) << "right, at " << double(from) / rate << " s";
    }
    EXPECT_FALSE(sequencer.playing());
}

INSTANTIATE_TEST_SUITE_P(Tunes, AbcFixture, testing::Values("two_parts", "drums", "tempo_change"),
                         zelvane::test::case_name);

// The fundamental by autocorrelation: the first lag whose correlation comes near the best one.
double fundamental_hz(const std::vector<std::int16_t>& stereo, std::size_t from, std::size_t frames) {
    std::vector<double> x(frames);
    for (std::size_t i = 0; i < frames; ++i)
        x[i] = stereo[2 * (from + i)];
    const auto correlation = [&](std::size_t lag) {
        double sum = 0;
        for (std::size_t i = 0; i + lag < frames; ++i)
            sum += x[i] * x[i + lag];
        return sum;
    };
    std::vector<double> c(1200);
    for (std::size_t lag = 20; lag < c.size(); ++lag)
        c[lag] = correlation(lag);
    const double best = *std::max_element(c.begin(), c.end());
    for (std::size_t lag = 21; lag + 1 < c.size(); ++lag)
        if (c[lag] >= 0.85 * best && c[lag] >= c[lag - 1] && c[lag] >= c[lag + 1]) return double(rate) / double(lag);
    return 0;
}

class ProgramPitch : public testing::TestWithParam<int> {};

TEST_P(ProgramPitch, TheA440KeySoundsAt440Hz) {
    const Bytes file =
        smf(0, 96, {track({ev(0, {0xC0, std::uint8_t(GetParam())}), ev(0, {0x90, 69, 127}), ev(192, {0x80, 69, 0})})});
    Song song = read_song(file);
    NukedChip chip(rate);
    Sequencer sequencer(chip, rate);
    sequencer.start(song, 1);
    const auto pcm = render(sequencer, 0.5);
    EXPECT_NEAR(fundamental_hz(pcm, rate / 10, 4096), 440.0, 440.0 * 0.03);
}

// piano, organ, bass, violin, trumpet, flute, square lead
INSTANTIATE_TEST_SUITE_P(Programs, ProgramPitch, testing::Values(0, 19, 32, 40, 56, 73, 80),
                         zelvane::test::CaseName{"Program"});

const FmPatch sustained_sine = {{0x21, 0x3F, 0xF0, 0x0F, 0}, {0x21, 0x00, 0xF0, 0x0F, 0}, 0x00, 0};

TEST(Dormancy, AHeldNoteKeepsSounding) {
    NukedChip chip(rate);
    OplVoices voices(chip);
    voices.initialise();
    voices.set_patch(0, sustained_sine, 0);
    voices.key_on(0, opl_pitch(69));
    std::vector<std::int16_t> block(2 * 4096);
    for (int i = 0; i < 30; ++i)
        chip.generate(block);
    EXPECT_FALSE(chip.dormant());
    EXPECT_GT(rms(block, 0, 4096), 1000.0);
}

TEST(Dormancy, ASlowAttackIsNotTakenForSilence) {
    // attack rate 1: the note stays in the noise floor for a fifth of a second before it rises
    FmPatch slow = sustained_sine;
    slow.carrier.attack_decay = 0x10;
    NukedChip chip(rate);
    OplVoices voices(chip);
    voices.initialise();
    voices.set_patch(0, slow, 0);
    voices.key_on(0, opl_pitch(69));
    std::vector<std::int16_t> block(2 * 4096);
    for (int i = 0; i < 40; ++i)
        chip.generate(block);
    EXPECT_GT(rms(block, 0, 4096), 1000.0);
}

TEST(Dormancy, AfterTheReleaseTheChipRestsAndTheNextNoteWakesIt) {
    NukedChip chip(rate);
    OplVoices voices(chip);
    voices.initialise();
    voices.set_patch(0, sustained_sine, 0);
    voices.key_on(0, opl_pitch(69));
    std::vector<std::int16_t> block(2 * 4096);
    chip.generate(block);
    voices.key_off(0);
    for (int i = 0; i < 10; ++i)
        chip.generate(block);
    EXPECT_TRUE(chip.dormant());

    voices.key_on(0, opl_pitch(69));
    EXPECT_FALSE(chip.dormant());
    chip.generate(block);
    EXPECT_GT(rms(block, 1024, 4096), 1000.0);
}

// The window renders in the blocks its device asks for, the recorder and song2wav in others: the
// chip must come to rest at the same sample in each, or their renderings of one song would part.
TEST(Dormancy, TheChipRestsAtTheSameSampleWhateverTheBlocks) {
    auto render = [](std::size_t block_frames) {
        NukedChip chip(kChipRate);
        OplVoices voices(chip);
        voices.initialise();
        voices.set_patch(0, sustained_sine, 0);
        std::vector<std::int16_t> out;
        auto run = [&](double seconds) {
            std::vector<std::int16_t> block(2 * block_frames);
            for (auto left = std::size_t(seconds * kChipRate); left > 0;) {
                const std::size_t n = std::min(left, block_frames);
                chip.generate(std::span(block).first(2 * n));
                out.insert(out.end(), block.begin(), block.begin() + std::ptrdiff_t(2 * n));
                left -= n;
            }
        };
        voices.key_on(0, opl_pitch(69));
        run(0.2);
        voices.key_off(0);
        run(1.0); // the tail, then the rest
        EXPECT_TRUE(chip.dormant()) << block_frames << "-frame blocks";
        voices.key_on(0, opl_pitch(72));
        run(0.3);
        return out;
    };
    const std::vector<std::int16_t> reference = render(1024);
    for (std::size_t block_frames : {1, 333, 4096, 49716})
        EXPECT_EQ(render(block_frames), reference) << block_frames << "-frame blocks";
}

} // namespace
} // namespace zelvane::audio::test
