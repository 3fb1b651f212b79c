// The FM synth on a register-logging chip: voice allocation and stealing, the controllers, pitch
// bend, the percussion channel, and a music file's rhythm mode and transposition.
#include "fm_synth.h"

#include "logging_chip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include "zelvane/test/case_name.h"

namespace zelvane::audio::test {
namespace {

class Synth : public testing::Test {
  protected:
    void start(SongFormat format, std::span<const FmPatch> instruments = {}) {
        synth.reset(format, instruments);
        chip.log.clear();
    }
    void SetUp() override {
        ASSERT_FALSE(gm_programs[0].two_voices) << "the cases count voices of program 0 as one a note";
        start(SongFormat::midi);
    }

    void send(int status, int data1, int data2 = 0) {
        synth.message(std::uint8_t(status), std::uint8_t(data1), std::uint8_t(data2));
    }
    void on(int key, int channel = 0, int velocity = 100) { send(0x90 | channel, key, velocity); }
    void off(int key, int channel = 0) { send(0x80 | channel, key, 0); }

    bool keyed(int voice) const { return chip.regs[std::size_t(voice_bank(voice) + 0xB0 + voice % 9)] & 0x20; }
    OplPitch pitch(int voice) const {
        const int b0 = chip.regs[std::size_t(voice_bank(voice) + 0xB0 + voice % 9)];
        return {std::uint16_t((b0 & 3) << 8 | chip.regs[std::size_t(voice_bank(voice) + 0xA0 + voice % 9)]),
                std::uint8_t(b0 >> 2 & 7)};
    }
    int carrier_attenuation(int voice) const { return chip.regs[std::size_t(0x43 + modulator_offset(voice))] & 0x3F; }
    // The voice the last key-on went to.
    int last_voice() const {
        const auto ons = key_ons(chip.log);
        return ons.empty() ? -1 : ons.back().voice;
    }
    int keyed_count() const {
        int n = 0;
        for (int v = 0; v < opl_voice_count; ++v)
            n += keyed(v);
        return n;
    }

    LoggingChip chip;
    FmSynth synth{chip};
};

TEST_F(Synth, EighteenNotesTakeEighteenVoicesAndTheNineteenthStealsTheOldest) {
    std::vector<int> voice_of_key(128, -1);
    for (int key = 40; key < 58; ++key) {
        on(key);
        voice_of_key[std::size_t(key)] = last_voice();
    }
    EXPECT_EQ(std::set<int>(voice_of_key.begin() + 40, voice_of_key.begin() + 58).size(), 18u);

    ASSERT_TRUE(key_offs(chip.log).empty());
    on(58);
    const int stolen = voice_of_key[40];
    EXPECT_EQ(last_voice(), stolen);
    const auto offs = key_offs(chip.log);
    ASSERT_EQ(offs.size(), 1u);
    EXPECT_EQ(offs[0].voice, stolen);

    // the stolen note's own note off must not end the note that took its voice
    off(40);
    EXPECT_TRUE(keyed(stolen));
    EXPECT_EQ(keyed_count(), 18);
}

TEST_F(Synth, AReleasedVoiceIsTakenBeforeAnyNoteIsStolen) {
    for (int key = 40; key < 58; ++key)
        on(key);
    off(45);
    const auto offs = key_offs(chip.log);
    ASSERT_EQ(offs.size(), 1u);
    on(70);
    EXPECT_EQ(last_voice(), offs[0].voice);
    EXPECT_EQ(key_offs(chip.log).size(), 1u); // nothing stolen
}

TEST_F(Synth, ATwoVoiceProgramSoundsOnTwoVoices) {
    const auto two = std::find_if(gm_programs.begin(), gm_programs.end(), [](auto& i) { return i.two_voices; });
    ASSERT_NE(two, gm_programs.end());
    send(0xC0, int(two - gm_programs.begin()));
    on(60);
    EXPECT_EQ(key_ons(chip.log).size(), 2u);
    off(60);
    EXPECT_EQ(keyed_count(), 0);
}

TEST_F(Synth, TheSustainPedalHoldsReleasedNotesUntilItIsLifted) {
    send(0xB0, 64, 127);
    on(60);
    on(64);
    off(60);
    off(64);
    EXPECT_EQ(keyed_count(), 2);
    send(0xB0, 64, 0);
    EXPECT_EQ(keyed_count(), 0);
}

TEST_F(Synth, ResetAllControllersLiftsThePedal) {
    send(0xB0, 64, 127);
    on(60);
    off(60);
    send(0xB0, 121, 0);
    EXPECT_EQ(keyed_count(), 0);
}

TEST_F(Synth, AllNotesOffEndsOnlyItsOwnChannel) {
    on(60, 0);
    on(62, 1);
    send(0xB0, 123, 0);
    EXPECT_EQ(keyed_count(), 1);
    EXPECT_EQ(pitch(last_voice()), opl_pitch(62 + gm_programs[0].first.note_offset));
}

class LevelController : public Synth, public testing::WithParamInterface<int> {};

TEST_P(LevelController, AtZeroSilencesSoundingNotesAndAtFullRestoresThem) {
    on(60, 0, 127);
    const int voice = last_voice();
    const int patch_level = gm_programs[0].first.carrier.scaling_level & 0x3F;
    send(0xB0, GetParam(), 0);
    EXPECT_EQ(carrier_attenuation(voice), 63);
    send(0xB0, 7, 127);
    send(0xB0, 11, 127);
    EXPECT_EQ(carrier_attenuation(voice), patch_level);
}

INSTANTIATE_TEST_SUITE_P(VolumeAndExpression, LevelController, testing::Values(7, 11),
                         zelvane::test::CaseName{"Controller"});

struct BendCase {
    const char* name;
    int value;
    double semitones;
};

class Bend : public Synth, public testing::WithParamInterface<BendCase> {};

TEST_P(Bend, MovesTheSoundingNoteWithinTwoSemitones) {
    on(69);
    const int voice = last_voice();
    send(0xE0, GetParam().value & 0x7F, GetParam().value >> 7);
    const double base = 69 + gm_programs[0].first.note_offset;
    const double wanted = 440.0 * std::exp2((base - 69 + GetParam().semitones) / 12.0);
    EXPECT_NEAR(opl_frequency(pitch(voice)) / wanted, 1.0, 0.002);
    EXPECT_TRUE(keyed(voice));
}

INSTANTIATE_TEST_SUITE_P(Values, Bend,
                         testing::Values(BendCase{"Lowest", 0, -2.0}, BendCase{"Centre", 8192, 0.0},
                                         BendCase{"OneUp", 12288, 1.0}, BendCase{"Highest", 16383, 2.0}),
                         zelvane::test::case_name);

class DrumKey : public Synth, public testing::WithParamInterface<int> {};

TEST_P(DrumKey, PlaysItsMappedDrumAtTheDrumsOwnPitch) {
    const FmInstrument* drum = gm_drum(GetParam());
    ASSERT_NE(drum, nullptr);
    ASSERT_TRUE(drum->fixed_note);
    send(0xC9, 40); // a program on the percussion channel changes nothing
    on(GetParam(), gm_percussion_channel);
    const int voice = last_voice();
    ASSERT_GE(voice, 0);
    EXPECT_EQ(pitch(voice), opl_pitch(drum->note + drum->first.note_offset));
    EXPECT_EQ(chip.regs[std::size_t(0x63 + modulator_offset(voice))], drum->first.carrier.attack_decay);
    EXPECT_EQ(chip.regs[std::size_t(0x20 + modulator_offset(voice))], drum->first.modulator.characteristic);
}

INSTANTIATE_TEST_SUITE_P(Keys, DrumKey, testing::Values(35, 38, 42, 57, 81), zelvane::test::CaseName{"Key"});

TEST_F(Synth, PercussionKeysOutsideTheMapAreSilent) {
    on(34, gm_percussion_channel);
    on(82, gm_percussion_channel);
    EXPECT_TRUE(key_ons(chip.log).empty());
}

TEST_F(Synth, MusicFileControllersMeanNothingInAMidiSong) {
    send(0xB0, 0x67, 1);
    EXPECT_EQ(chip.regs[0xBD] & 0x20, 0);
    on(60, 11);
    EXPECT_EQ(key_ons(chip.log).size(), 1u);
}

const std::array<FmPatch, 2> song_instruments = {{
    {{0x01, 0x10, 0xF0, 0x77, 0}, {0x01, 0x00, 0xF0, 0x77, 0}, 0x00, 0},
    {{0x02, 0x20, 0xE1, 0x66, 1}, {0x01, 0x00, 0xE1, 0x66, 0}, 0x06, 0},
}};

struct DrumCase {
    const char* name;
    int channel;
    std::uint8_t bit;
};

class RhythmMode : public Synth, public testing::WithParamInterface<DrumCase> {};

TEST_P(RhythmMode, EachRhythmChannelKeysItsDrum) {
    start(SongFormat::music_file, song_instruments);
    send(0xB0, 0x67, 1);
    EXPECT_EQ(chip.regs[0xBD] & 0x20, 0x20);
    on(48, GetParam().channel);
    EXPECT_EQ(chip.regs[0xBD] & 0x1F, GetParam().bit);
    EXPECT_TRUE(key_ons(chip.log).empty()); // drums never use a voice's own key
    // struck again while it sounds: the key goes up and down again for a new attack
    const std::size_t writes = chip.log.size();
    on(50, GetParam().channel);
    int downs = 0, ups = 0;
    for (std::size_t i = writes; i < chip.log.size(); ++i)
        if (chip.log[i].reg == 0xBD) (chip.log[i].value & GetParam().bit ? downs : ups) += 1;
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 1);
    off(50, GetParam().channel);
    EXPECT_EQ(chip.regs[0xBD] & 0x1F, 0);
}

INSTANTIATE_TEST_SUITE_P(Drums, RhythmMode,
                         testing::Values(DrumCase{"BassDrum", 11, 0x10}, DrumCase{"Snare", 12, 0x08},
                                         DrumCase{"TomTom", 13, 0x04}, DrumCase{"Cymbal", 14, 0x02},
                                         DrumCase{"HiHat", 15, 0x01}),
                         zelvane::test::case_name);

TEST_F(Synth, RhythmModeKeepsTheMelodyOffTheDrumVoices) {
    start(SongFormat::music_file, song_instruments);
    send(0xB0, 0x67, 1);
    for (int key = 40; key < 60; ++key)
        on(key, key % 11);
    for (const KeyEvent& e : key_ons(chip.log)) {
        EXPECT_FALSE(e.voice >= first_rhythm_voice && e.voice < first_rhythm_voice + rhythm_voice_count)
            << "voice " << e.voice;
    }
    send(0xB0, 0x67, 0);
    EXPECT_EQ(chip.regs[0xBD] & 0x20, 0);
}

TEST_F(Synth, AMusicFilesTenthChannelIsMelodic) {
    start(SongFormat::music_file, song_instruments);
    on(60, gm_percussion_channel);
    EXPECT_EQ(pitch(last_voice()), opl_pitch(60));
}

struct TransposeCase {
    const char* name;
    int controller;
    int value;
    double semitones;
};

class Transpose : public Synth, public testing::WithParamInterface<TransposeCase> {};

TEST_P(Transpose, ShiftsNotesIn128thsOfASemitone) {
    start(SongFormat::music_file, song_instruments);
    send(0xB0, GetParam().controller, GetParam().value);
    on(69);
    EXPECT_NEAR(opl_frequency(pitch(last_voice())) / (440.0 * std::exp2(GetParam().semitones / 12.0)), 1.0, 0.002);
}

INSTANTIATE_TEST_SUITE_P(Controllers, Transpose,
                         testing::Values(TransposeCase{"HalfUp", 0x68, 64, 0.5},
                                         TransposeCase{"FullUp", 0x68, 127, 127 / 128.0},
                                         TransposeCase{"HalfDown", 0x69, 64, -0.5},
                                         TransposeCase{"None", 0x68, 0, 0.0}),
                         zelvane::test::case_name);

} // namespace
} // namespace zelvane::audio::test
