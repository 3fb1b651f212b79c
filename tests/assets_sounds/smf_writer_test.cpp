/*
 * Writes a small three-four score with write_smf, parses the bytes with the separate reader and
 * checks the result against the same score. The score mixes a tempo change, a repeated key and a
 * drum part that stops early, and the tests look at what these lead to in the tracks. Note-on and
 * note-off messages are paired back into notes, so that starts, lengths, keys and velocities can
 * be compared directly.
 */
#include "midi/smf_writer.h"

#include "smf_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zelvane::midi;

namespace {

// Three bars of three-four with a tempo change, a melody whose key is struck twice in a row, and
// drums that stop before the end.
Score waltz() {
    Score s;
    s.title = "waltz";
    s.ticks_per_quarter = 120;
    s.beats_per_bar = 3;
    s.tempo = {{0, 600000}, {360, 400000}};
    // The second strike of key 67 falls on tick 120, where the first is released. The last melody
    // note ends at 240 + 840 = 1080, the end of the score, while the drums are done at 60.
    s.parts = {Part{"melody", 0, 73, 100, 50, {{0, 120, 67, 90}, {120, 120, 67, 70}, {240, 840, 72, 80}}},
               Part{"drums", percussion_channel, 0, 90, 64, {{0, 60, 36, 100}, {0, 60, 42, 60}}}};
    s.length_ticks = 3 * 360;
    return s;
}

// Does the round trip. A constructor cannot use ASSERT, so each test checks file.error itself
// before it touches the tracks.
struct Read {
    smf::File file;
    Read() {
        const Bytes bytes = write_smf(waltz());
        file = smf::read(bytes);
    }
};

// The notes of one track, paired from its note-on and note-off messages.
std::vector<Note> notes_of(const smf::Track& track) {
    std::vector<Note> notes;
    std::vector<std::pair<std::size_t, std::uint8_t>> sounding; // note index, key
    for (const smf::Event& e : track.events) {
        const int kind = e.status & 0xF0;
        // A note-on with velocity 0 is a release and goes to the branch below. A new note keeps
        // length 0 until its release is met.
        if (kind == 0x90 && e.data[1] > 0) {
            notes.push_back({e.tick, 0, e.data[0], e.data[1]});
            sounding.emplace_back(notes.size() - 1, e.data[0]);
        } else if (kind == 0x80 || (kind == 0x90 && e.data[1] == 0)) {
            // Takes the oldest open strike of the key. Because of that, a release written after a
            // new strike on the same tick would still pair up, so the order has a test of its own
            // below.
            auto it = std::find_if(sounding.begin(), sounding.end(), [&](auto& s) { return s.second == e.data[0]; });
            if (it == sounding.end()) {
                ADD_FAILURE() << "release of a key that was not struck";
                continue;
            }
            notes[it->first].length_ticks = e.tick - notes[it->first].start_tick;
            sounding.erase(it);
        }
    }
    EXPECT_TRUE(sounding.empty()) << "a key still sounds at the end of the track";
    return notes;
}

TEST(SmfWriter, HeaderIsFormatOneWithATrackPerPartAfterTheTempoTrack) {
    Read r;
    ASSERT_EQ(r.file.error, "");
    EXPECT_EQ(r.file.format, 1);
    EXPECT_EQ(r.file.division, 120);
    EXPECT_EQ(r.file.tracks.size(), 3u);
}

TEST(SmfWriter, TempoTrackCarriesTitleTimeSignatureAndTempoMap) {
    Read r;
    ASSERT_EQ(r.file.error, "");
    std::vector<std::pair<int, std::vector<std::uint8_t>>> metas;
    for (const smf::Event& e : r.file.tracks[0].events) {
        ASSERT_EQ(e.status, 0xFF) << "only meta events in the tempo track";
        metas.emplace_back(e.meta_type, e.data);
    }
    ASSERT_EQ(metas.size(), 5u);
    EXPECT_EQ(metas[0], (std::pair<int, std::vector<std::uint8_t>>{0x03, {'w', 'a', 'l', 't', 'z'}}));
    // The denominator is a power of two, so 3, 2 means three-four.
    EXPECT_EQ(metas[1], (std::pair<int, std::vector<std::uint8_t>>{0x58, {3, 2, 24, 8}}));
    EXPECT_EQ(metas[2], (std::pair<int, std::vector<std::uint8_t>>{0x51, {0x09, 0x27, 0xC0}}));
    EXPECT_EQ(metas[3], (std::pair<int, std::vector<std::uint8_t>>{0x51, {0x06, 0x1A, 0x80}}));
    EXPECT_EQ(r.file.tracks[0].events[3].tick, 360u);
}

TEST(SmfWriter, EveryTrackEndsOnTheLastTickSoTheSongRepeatsInTime) {
    Read r;
    ASSERT_EQ(r.file.error, "");
    for (const smf::Track& t : r.file.tracks) {
        EXPECT_EQ(t.events.back().meta_type, 0x2F);
        // 1080 is 3 * 360; the drum track has to get there although its last note ends at 60.
        EXPECT_EQ(t.events.back().tick, 1080u);
    }
    // 360 ticks at 0.6 s a quarter, then 720 at 0.4 s
    EXPECT_DOUBLE_EQ(smf::seconds(r.file, smf::end_tick(r.file)), 1.8 + 2.4);
}

TEST(SmfWriter, PartTracksSetUpTheirChannelAndPlayTheNotesExactly) {
    Read r;
    ASSERT_EQ(r.file.error, "");
    const Score s = waltz();
    for (std::size_t p = 0; p < s.parts.size(); ++p) {
        SCOPED_TRACE(s.parts[p].name);
        const smf::Track& track = r.file.tracks[p + 1];
        // Collected in lists, so a repeated message fails the comparison as a missing one does.
        std::vector<std::uint8_t> program, volume, pan;
        for (const smf::Event& e : track.events) {
            if (e.status == 0xFF) continue;
            EXPECT_EQ(e.status & 0x0F, s.parts[p].channel);
            if ((e.status & 0xF0) == 0xC0) program.push_back(e.data[0]);
            if ((e.status & 0xF0) == 0xB0 && e.data[0] == 7) volume.push_back(e.data[1]);
            if ((e.status & 0xF0) == 0xB0 && e.data[0] == 10) pan.push_back(e.data[1]);
        }
        if (s.parts[p].channel == percussion_channel)
            EXPECT_TRUE(program.empty());
        else
            EXPECT_EQ(program, std::vector<std::uint8_t>{s.parts[p].program});
        EXPECT_EQ(volume, std::vector<std::uint8_t>{s.parts[p].volume});
        EXPECT_EQ(pan, std::vector<std::uint8_t>{s.parts[p].pan});

        const std::vector<Note> played = notes_of(track);
        ASSERT_EQ(played.size(), s.parts[p].notes.size());
        // Notes are compared in the order of their strikes, so the two drum notes on tick 0 must
        // also keep the score's order.
        for (std::size_t i = 0; i < played.size(); ++i) {
            const Note& want = s.parts[p].notes[i];
            EXPECT_EQ(played[i].start_tick, want.start_tick);
            EXPECT_EQ(played[i].length_ticks, want.length_ticks);
            EXPECT_EQ(played[i].key, want.key);
            EXPECT_EQ(played[i].velocity, want.velocity);
        }
    }
}

TEST(SmfWriter, ReleaseComesBeforeTheSameKeyStruckOnTheSameTick) {
    Read r;
    ASSERT_EQ(r.file.error, "");
    std::vector<int> at_120;
    for (const smf::Event& e : r.file.tracks[1].events)
        if (e.tick == 120 && e.status != 0xFF) at_120.push_back(e.status & 0xF0);
    EXPECT_EQ(at_120, (std::vector<int>{0x80, 0x90}));
}

} // namespace
