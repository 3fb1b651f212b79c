// Standard MIDI Files read into songs: chunks, the header's declarations and the tempo map.
#include "smf.h"

#include "logging_chip.h"
#include "song_bytes.h"

#include <gtest/gtest.h>

namespace zelvane::audio::test {
namespace {

Bytes note(std::uint32_t delta, int key) {
    return ev(delta, {0x90, std::uint8_t(key), 100});
}

std::vector<int> keys(const Song& song) {
    std::vector<int> found;
    for (const SongEvent& e : song.events)
        if ((e.status & 0xF0) == 0x90) found.push_back(e.data1);
    return found;
}

TEST(ReadSmf, ChunksOfOtherKindsArePassedOver) {
    Bytes file = smf(1, 96, {track({note(0, 60)})}, 2);
    append(file, Bytes{'X', 'Y', 'Z', 'W', 0, 0, 0, 3, 1, 2, 3});
    append(file, track({note(0, 62)}));
    EXPECT_EQ(keys(read_smf(file)), (std::vector<int>{60, 62}));
}

TEST(ReadSmf, ALongerHeaderIsPassedOver) {
    Bytes file = smf(0, 96, {track({note(0, 60)})});
    file[7] = 8; // two bytes more of header
    file.insert(file.begin() + 14, {0xAA, 0xBB});
    EXPECT_EQ(keys(read_smf(file)), (std::vector<int>{60}));
}

TEST(ReadSmf, ATrackLongerThanTheFileIsCutAtItsEnd) {
    Bytes file = smf(0, 96, {track({note(0, 60), note(1, 62)}, true)});
    file[18] = 0x7F; // the track's length now far past the end
    EXPECT_EQ(keys(read_smf(file)), (std::vector<int>{60, 62}));
}

TEST(ReadSmf, TimesDoNotDriftOverManySmallDeltas) {
    // 96 ticks a quarter at 500000 us: a tick is 5208333.33 ns, never a whole number
    std::vector<Bytes> events;
    for (int i = 0; i < 9600; ++i)
        events.push_back(ev(1, {0x80, 60, 0}));
    const Song song = read_smf(smf(0, 96, {track(events)}));
    ASSERT_EQ(song.events.size(), 9600u);
    EXPECT_EQ(song.events.back().time_ns, 50'000'000'000);
    EXPECT_EQ(song.events[4799].time_ns, 25'000'000'000);
    EXPECT_EQ(song.events[0].time_ns, 5'208'333);
}

TEST(ReadSmf, TheLengthRunsToTheLatestEndOfTrackThroughTempoChanges) {
    const Song song = read_smf(
        smf(1, 96, {track({tempo(0, 250000), tempo(96, 1000000)}), track({note(0, 60), end_of_track(192)}, true)}));
    // 96 ticks at a quarter second, then 96 at a second
    EXPECT_EQ(song.length_ns, 1'250'000'000);
}

TEST(ReadSmf, SimultaneousEventsKeepTheOrderOfTheirTracks) {
    const Song song = read_smf(smf(
        1, 96, {track({ev(10, {0x90, 60, 100})}), track({ev(10, {0x80, 60, 0})}), track({ev(10, {0x90, 60, 90})})}));
    ASSERT_EQ(song.events.size(), 3u);
    EXPECT_EQ(song.events[0].status, 0x90);
    EXPECT_EQ(song.events[1].status, 0x80);
    EXPECT_EQ(song.events[2].data2, 90);
}

} // namespace
} // namespace zelvane::audio::test
