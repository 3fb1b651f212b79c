// The sequencer on a chip that logs every register write with its frame: when keys go down and
// up for tempo maps, tracks, note-off forms, play counts and stops, and what a music file's
// instruments put into the registers.
#include "sequencer.h"

#include "logging_chip.h"
#include "song_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include "zelvane/test/case_name.h"

namespace zelvane::audio::test {
namespace {

// Frame numbers in the expectations below are written out for this rate, so changing it means
// working them out again.
constexpr int rate = 48000;
// 96 ticks a quarter note at the default 500000 us: one tick is 250 frames at 48 kHz
constexpr std::uint16_t division = 96;

// The sequencer works on the chip beside it. The chip is declared first so that it is destroyed
// last, and play keeps the whole Run on the heap so that the chip's address stays the same when
// the result is returned.
struct Run {
    LoggingChip chip;
    std::unique_ptr<Sequencer> sequencer;
};

// The file in a zero-filled song buffer, as readsong leaves it; rendered in blocks that do not
// line up with any event.
std::unique_ptr<Run> play(const Bytes& file, int plays, std::int64_t frames) {
    auto run = std::make_unique<Run>();
    run->sequencer = std::make_unique<Sequencer>(run->chip, rate);
    // std::copy checks no bounds, so a test's file must not exceed these 60000 bytes.
    Bytes buffer(60000, 0);
    std::copy(file.begin(), file.end(), buffer.begin());
    Song song = read_song(buffer);
    run->sequencer->start(song, plays);
    // Two samples for each of 1000 frames. Only whole blocks are rendered, so the chip may run
    // past the requested frame count by part of a block.
    std::vector<std::int16_t> block(2 * 1000);
    while (run->chip.frame < frames)
        run->sequencer->render(block);
    return run;
}

// Where a key of the default program (0) puts the chip.
OplPitch pitch_of_key(int key) {
    // An instrument can shift its notes, so the expected pitch includes the offset of program 0's
    // first voice.
    return opl_pitch(key + gm_programs[0].first.note_offset);
}

// The delta counts ticks from the previous event in the same track, not from the start. The
// channel is 0 to 15 and goes into the low half of the status byte.
Bytes note(std::uint32_t delta, int key, int channel = 0) {
    return ev(delta, {std::uint8_t(0x90 | channel), std::uint8_t(key), 100});
}
Bytes off(std::uint32_t delta, int key, int channel = 0) {
    return ev(delta, {std::uint8_t(0x80 | channel), std::uint8_t(key), 0});
}

struct TimingCase {
    const char* name;
    Bytes file;
    std::vector<std::int64_t> key_on_frames;
};

class KeyOnTimes : public testing::TestWithParam<TimingCase> {};

TEST_P(KeyOnTimes, FollowTheTempoMap) {
    // Four seconds are 192000 frames, enough to take in the latest key-on expected, at frame
    // 174000.
    const auto run = play(GetParam().file, 1, 4 * rate);
    EXPECT_EQ(frames_of(key_ons(run->chip.log)), GetParam().key_on_frames);
}

std::vector<TimingCase> timing_cases() {
    // The events passed in come before the three notes, which start at ticks 0, 96 and 192: each
    // is released after 90 ticks and the next follows 6 later. The vector is taken by value
    // because the notes are appended to it.
    const auto three_quarters = [](std::vector<Bytes> events) {
        for (const Bytes& e : {note(0, 60), off(90, 60), note(6, 62), off(90, 62), note(6, 64), off(90, 64)})
            events.push_back(e);
        return smf(0, division, {track(events)});
    };
    // At 250000 us a quarter a tick is 125 frames, so tick 96 falls on frame 12000. A change to
    // 1000000 us at tick 96 makes later ticks 500 frames long: tick 192 is 24000 + 96 * 500 =
    // 72000. With 480 ticks to a quarter of 600000 us, the second note comes after 0.6 s, or 28800
    // frames. The music file counts 96 ticks a second, 500 frames each, and its last note is at
    // tick 48 + 48 + 12 + 240 = 348, frame 174000.
    return {
        {"DefaultTempoIsHalfASecondAQuarter", three_quarters({}), {0, 24000, 48000}},
        {"TempoAtTheStart", three_quarters({tempo(0, 250000)}), {0, 12000, 24000}},
        {"TempoChangeMidway",
         smf(0, division,
             {track({note(0, 60), off(90, 60), tempo(6, 1000000), note(0, 62), off(90, 62), note(6, 64), off(1, 64)})}),
         {0, 24000, 72000}},
        {"TempoChangeInAnotherTrack",
         smf(1, division,
             {track({tempo(0, 500000), tempo(96, 1000000)}),
              track({note(0, 60), off(90, 60), note(6, 62), off(90, 62), note(6, 64), off(1, 64)})}),
         {0, 24000, 72000}},
        {"OtherDivisionAndTempo",
         smf(0, 480, {track({tempo(0, 600000), note(0, 60), off(240, 60), note(240, 62), off(10, 62)})}),
         {0, 28800}},
        {"MusicFileClockTicks",
         cmf(96, {Record{}}, {note(0, 60), off(48, 60), note(48, 62), off(12, 62), note(240, 64), off(12, 64)}),
         {0, 48000, 174000}},
    };
}

INSTANTIATE_TEST_SUITE_P(Songs, KeyOnTimes, testing::ValuesIn(timing_cases()), zelvane::test::case_name);

// Each track strikes its own key at its own tick; the keys sound whatever the format word says.
class Tracks : public testing::TestWithParam<std::uint16_t> {};

TEST_P(Tracks, EveryTrackPlaysWhateverTheFormatWord) {
    const Bytes file = smf(GetParam(), division,
                           {track({tempo(0, 500000)}), track({note(0, 60), off(10, 60)}),
                            track({note(96, 64, 1), off(10, 64, 1)}), track({note(192, 67, 2), off(10, 67, 2)})});
    const auto ons = key_ons(play(file, 1, 2 * rate)->chip.log);
    // An assertion rather than an expectation, since the lines below index three entries.
    ASSERT_EQ(frames_of(ons), (std::vector<std::int64_t>{0, 24000, 48000}));
    EXPECT_EQ(ons[0].pitch, pitch_of_key(60));
    EXPECT_EQ(ons[1].pitch, pitch_of_key(64));
    EXPECT_EQ(ons[2].pitch, pitch_of_key(67));
}

INSTANTIATE_TEST_SUITE_P(FormatWords, Tracks, testing::Values(0, 1, 2, 7), zelvane::test::CaseName{"Format"});

// Track i strikes key 40 + i at tick 4 * i. The last one would sound at tick 128, frame 32000,
// well within the two seconds rendered, so its absence comes from the limit and not from stopping
// early.
TEST(TrackLimit, TheThirtyThirdTrackIsLeftOut) {
    std::vector<Bytes> tracks;
    for (int i = 0; i < 33; ++i)
        tracks.push_back(track({note(std::uint32_t(4 * i), 40 + i), off(2, 40 + i)}));
    const auto ons = key_ons(play(smf(1, division, tracks), 1, 2 * rate)->chip.log);
    ASSERT_EQ(ons.size(), 32u);
    EXPECT_EQ(ons.back().pitch, pitch_of_key(40 + 31));
}

// The header declares one track while two chunks follow it, and both would strike at frame 0.
TEST(TrackLimit, TheHeaderCountBoundsTheTracks) {
    // bytes of an earlier, longer song may follow the last track in the buffer
    const Bytes file = smf(1, division, {track({note(0, 60), off(10, 60)}), track({note(0, 72), off(10, 72)})}, 1);
    const auto ons = key_ons(play(file, 1, rate)->chip.log);
    ASSERT_EQ(ons.size(), 1u);
    EXPECT_EQ(ons[0].pitch, pitch_of_key(60));
}

struct SilentCase {
    const char* name;
    Bytes file;
};

class PlaysNothing : public testing::TestWithParam<SilentCase> {};

// With -1 plays a readable song would still be repeating after two seconds, so playing() being
// false shows that the song never ran, not that it came to its end.
TEST_P(PlaysNothing, NoKeyGoesDown) {
    const auto run = play(GetParam().file, -1, 2 * rate);
    EXPECT_TRUE(key_ons(run->chip.log).empty());
    EXPECT_FALSE(run->sequencer->playing());
}

// Most cases wrap the same playable notes and spoil only the header, so the silence can be put
// down to that one change. The empty file still reaches the sequencer as a full buffer of zeros,
// because play copies it into one.
std::vector<SilentCase> silent_cases() {
    const Bytes notes = track({note(0, 60), off(10, 60), note(10, 62), off(10, 62)});
    Bytes lower_case = smf(0, division, {notes});
    lower_case[0] = 'm';
    Bytes riff = smf(0, division, {notes});
    std::copy_n("RIFF", 4, riff.begin());
    const Bytes header_only = smf(0, division, {});
    return {
        {"SmpteDivision", smf(0, 0xE728, {notes})}, // 25 frames a second, 40 ticks a frame
        {"ZeroDivision", smf(0, 0, {notes})},
        {"UnknownHeader", riff},
        {"HeaderTagIsCaseSensitive", lower_case},
        {"NoTracks", header_only},
        {"EmptyBuffer", Bytes{}},
        {"MusicFileWithoutClock", cmf(0, {Record{}}, {note(0, 60), off(10, 60)})},
    };
}

INSTANTIATE_TEST_SUITE_P(Songs, PlaysNothing, testing::ValuesIn(silent_cases()), zelvane::test::case_name);

struct NoteOffCase {
    const char* name;
    Bytes release; // at tick 8 after the note on
};

class NoteOff : public testing::TestWithParam<NoteOffCase> {};

// Tick 8 is frame 2000. A second note follows at tick 16 and is released too, so only the first
// key-off is checked. The running-status form has no status byte of its own and reuses the 0x90 of
// the note before it.
TEST_P(NoteOff, KeysTheVoiceOffOnTime) {
    const Bytes file = smf(0, division, {track({note(0, 60), GetParam().release, note(8, 62), off(8, 62)})});
    const auto run = play(file, 1, rate);
    const auto offs = key_offs(run->chip.log);
    ASSERT_FALSE(offs.empty());
    EXPECT_EQ(offs.front().frame, 8 * 250);
    EXPECT_EQ(offs.front().pitch, pitch_of_key(60));
}

INSTANTIATE_TEST_SUITE_P(Forms, NoteOff,
                         testing::Values(NoteOffCase{"NoteOff", ev(8, {0x80, 60, 64})},
                                         NoteOffCase{"NoteOnVelocityZero", ev(8, {0x90, 60, 0})},
                                         NoteOffCase{"RunningStatusVelocityZero", ev(8, {60, 0})}),
                         zelvane::test::case_name);

class PlayCount : public testing::TestWithParam<int> {};

TEST_P(PlayCount, PlaysThatOftenThenStops) {
    const int plays = GetParam();
    // a quarter note of 24000 frames, then the track ends a quarter later
    const Bytes file = smf(0, division, {track({note(0, 60), off(96, 60), end_of_track(96)}, true)});
    // One play lasts 192 ticks, or 48000 frames, so key-ons are expected at multiples of that.
    // Eight seconds leave room for an unwanted fourth play to show. For 0 plays the expected list
    // stays empty.
    const auto run = play(file, plays, 8 * 48000);
    std::vector<std::int64_t> expected;
    for (int i = 0; i < plays; ++i)
        expected.push_back(i * 48000);
    EXPECT_EQ(frames_of(key_ons(run->chip.log)), expected);
    EXPECT_FALSE(run->sequencer->playing());
    EXPECT_FALSE(any_voice_keyed(run->chip.regs));
}

INSTANTIATE_TEST_SUITE_P(Counts, PlayCount, testing::Values(0, 1, 2, 3), zelvane::test::CaseName{"Plays"});

TEST(PlayCount, MinusOneRepeatsFromTheStart) {
    const Bytes file = smf(0, division, {track({ev(0, {0xC0, 5}), note(0, 60), off(96, 60), end_of_track(96)}, true)});
    // The extra frame forces one more block, without which the key-on at exactly frame 480000
    // would not be rendered.
    const auto run = play(file, -1, 10 * 48000 + 1);
    EXPECT_EQ(frames_of(key_ons(run->chip.log)), (std::vector<std::int64_t>{0, 48000, 96000, 144000, 192000, 240000,
                                                                            288000, 336000, 384000, 432000, 480000}));
    EXPECT_TRUE(run->sequencer->playing());
}

TEST(PlayCount, EachPlayStartsFromTheChannelDefaults) {
    // the program changes halfway; the next play must begin on program 0 again
    const Bytes file = smf(0, division, {track({note(0, 60), off(48, 60), ev(0, {0xC0, 40}), end_of_track(48)}, true)});
    const auto run = play(file, 2, 2 * 24000);
    const auto ons = key_ons(run->chip.log);
    ASSERT_EQ(ons.size(), 2u);
    EXPECT_EQ(ons[1].pitch, ons[0].pitch);
    // The chip's final registers show only the last state, so the log is replayed to see what each
    // key-on found in them.
    std::array<std::uint8_t, 0x200> regs{};
    std::vector<int> attack_decay;
    for (const RegisterWrite& w : run->chip.log) {
        regs[w.reg] = w.value;
        // Registers 0xB0 to 0xB8 of either bank carry the key-on bit 0x20 for nine voices; masking
        // with 0xFF drops the bank. The value noted is the carrier's attack and decay, whose
        // register lies 3 above the modulator's: hence 0x63 and not 0x60.
        if ((w.reg & 0xFF) >= 0xB0 && (w.reg & 0xFF) <= 0xB8 && (w.value & 0x20))
            attack_decay.push_back(regs[std::size_t(0x63 + modulator_offset(ons[0].voice))]);
    }
    ASSERT_EQ(attack_decay.size(), 2u);
    EXPECT_EQ(attack_decay[0], gm_programs[0].first.carrier.attack_decay);
    EXPECT_EQ(attack_decay[1], gm_programs[0].first.carrier.attack_decay);
}

// Note on, note off and end of track all fall on tick 0, so repeating would never move time
// forward even though -1 asks for it.
TEST(PlayCount, ASongWithNoLengthPlaysOnceOnly) {
    const Bytes file = smf(0, division, {track({note(0, 60), off(0, 60)})});
    const auto run = play(file, -1, rate);
    EXPECT_EQ(key_ons(run->chip.log).size(), 1u);
    EXPECT_FALSE(run->sequencer->playing());
}

struct StopCase {
    const char* name;
    Bytes file;
};

class Stop : public testing::TestWithParam<StopCase> {};

TEST_P(Stop, LeavesEveryVoiceKeyedOff) {
    const auto run = play(GetParam().file, -1, rate / 2);
    // Something must be sounding before the stop, or the checks after it would prove nothing.
    // Drums are keyed by the low five bits of 0xBD and not by the voices' own key bits, so both
    // places are looked at.
    ASSERT_TRUE(any_voice_keyed(run->chip.regs) || (run->chip.regs[0xBD] & 0x1F));
    const std::int64_t stopped_at = run->chip.frame;
    run->sequencer->stop();
    EXPECT_FALSE(any_voice_keyed(run->chip.regs));
    EXPECT_EQ(run->chip.regs[0xBD] & 0x1F, 0);
    // and nothing goes down again
    std::vector<std::int16_t> block(2 * 1000);
    // 96 blocks of 1000 frames are two seconds, time enough for a song that was still running to
    // strike again.
    for (int i = 0; i < 96; ++i)
        run->sequencer->render(block);
    for (const KeyEvent& on : key_ons(run->chip.log))
        EXPECT_LE(on.frame, stopped_at);
    EXPECT_FALSE(run->sequencer->playing());
}

std::vector<StopCase> stop_cases() {
    // a note on each of the sixteen channels and a few more: more notes than voices
    // every song runs on for two seconds after its notes
    std::vector<Bytes> all_channels;
    // Each track holds two notes without releasing them, 32 in all. The tracks are left open so
    // that their own end of track, at tick 192 or frame 48000, keeps the song going past the stop
    // at frame 24000.
    for (int c = 0; c < 16; ++c)
        all_channels.push_back(track({note(0, 50 + c, c), note(0, 70 + c, c), end_of_track(192)}, true));
    // cmf puts the end of track right after the last event, so this late controller is what keeps
    // the drum song from ending with its notes.
    const Bytes marker_later = ev(192, {0xB0, 0x66, 1});
    // Controller 64 is the sustain pedal: the keys let go at tick 1 must go on sounding until the
    // stop. In the music file, controller 0x67 with value 1 turns on the rhythm mode, in which
    // channels 11 to 15, counted from 0, play drums.
    return {
        {"NotesOnAllSixteenChannels", smf(1, division, all_channels)},
        {"NotesHeldByThePedal",
         smf(0, division,
             {track({ev(0, {0xB0, 64, 127}), note(0, 60), note(0, 64), off(1, 60), off(0, 64), end_of_track(192)},
                    true)})},
        {"MusicFileDrums",
         cmf(96, {Record{}}, {ev(0, {0xB0, 0x67, 1}), note(0, 36, 11), note(0, 40, 15), note(0, 60), marker_later})},
    };
}

INSTANTIATE_TEST_SUITE_P(Songs, Stop, testing::ValuesIn(stop_cases()), zelvane::test::case_name);

// Two records with a distinct byte in every field.
const Record first_instrument = {0x21, 0x31, 0x4A, 0x12, 0xF2, 0xE3, 0x54, 0x65, 0x01, 0x02, 0x0B};
// Only eleven bytes are given; the other five of the Record are zero. Each of the eleven differs
// from the byte at the same place in first_instrument, so registers loaded from the wrong record
// cannot match.
const Record second_instrument = {0x03, 0x04, 0x85, 0x1C, 0xA6, 0xB7, 0x38, 0x49, 0x03, 0x01, 0x06};

struct InstrumentCase {
    const char* name;
    Bytes music_start; // before the note on channel 1
    const Record* expected;
};

class MusicFileInstruments : public testing::TestWithParam<InstrumentCase> {};

TEST_P(MusicFileInstruments, ReachTheVoiceRegisters) {
    const Bytes file = cmf(96, {first_instrument, second_instrument},
                           {GetParam().music_start, ev(0, {0x91, 60, 127}), ev(48, {0x81, 60, 0})});
    // A quarter of a second is 24 ticks of this file's clock, and the note is released at tick 48,
    // so the registers are read while it is still held.
    const auto run = play(file, 1, rate / 4);
    const auto ons = key_ons(run->chip.log);
    ASSERT_EQ(ons.size(), 1u);
    const int op = modulator_offset(ons[0].voice);
    const auto& regs = run->chip.regs;
    const Record& r = *GetParam().expected;
    EXPECT_EQ(regs[std::size_t(0x20 + op)], r[0]);
    EXPECT_EQ(regs[std::size_t(0x23 + op)], r[1]);
    EXPECT_EQ(regs[std::size_t(0x40 + op)], r[2]); // full velocity and volume: the levels as written
    EXPECT_EQ(regs[std::size_t(0x43 + op)], r[3]);
    EXPECT_EQ(regs[std::size_t(0x60 + op)], r[4]);
    EXPECT_EQ(regs[std::size_t(0x63 + op)], r[5]);
    EXPECT_EQ(regs[std::size_t(0x80 + op)], r[6]);
    EXPECT_EQ(regs[std::size_t(0x83 + op)], r[7]);
    EXPECT_EQ(regs[std::size_t(0xE0 + op)], r[8]);
    EXPECT_EQ(regs[std::size_t(0xE3 + op)], r[9]);
    // This register belongs to the voice and not to an operator, so it is found by bank and by
    // place among the bank's nine voices. The upper half holds the output channel bits, which are
    // not part of the record.
    EXPECT_EQ(regs[std::size_t(voice_bank(ons[0].voice) + 0xC0 + ons[0].voice % 9)] & 0x0F, r[10]);
}

// With two records, program 3 wraps to 3 % 2 = 1, the second one. Channel 1 without a program
// change also takes record 1; the controller event there only fills the place of one.
INSTANTIATE_TEST_SUITE_P(
    Programs, MusicFileInstruments,
    testing::Values(InstrumentCase{"ProgramChangeSelectsARecord", ev(0, {0xC1, 0}), &first_instrument},
                    InstrumentCase{"ChannelStartsOnItsOwnNumber", ev(0, {0xB1, 0x66, 1}), &second_instrument},
                    InstrumentCase{"ProgramBeyondTheRecordsWrapsRound", ev(0, {0xC1, 3}), &second_instrument}),
    zelvane::test::case_name);

} // namespace
} // namespace zelvane::audio::test
