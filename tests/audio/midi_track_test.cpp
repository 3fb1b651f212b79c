// One MIDI event stream: what is kept, what is passed over, and where a damaged stream stops.
#include "midi_track.h"

#include "logging_chip.h"
#include "song_bytes.h"

#include <gtest/gtest.h>
#include "zelvane/test/case_name.h"

namespace zelvane::audio::test {
namespace {

struct Expected {
    std::uint64_t tick;
    std::uint8_t status, data1, data2;
    bool operator==(const Expected&) const = default;
};

struct TrackCase {
    const char* name;
    Bytes bytes;
    std::vector<Expected> events;
    std::uint64_t end_tick;
};

class ReadTrack : public testing::TestWithParam<TrackCase> {};

TEST_P(ReadTrack, KeepsChannelMessagesAtTheirTicks) {
    // exactly the bytes, so that a read past them is caught by the address sanitizer
    const Bytes bytes = GetParam().bytes;
    const Track track = read_track(bytes);
    std::vector<Expected> got;
    for (const TrackEvent& e : track.events)
        if (e.status != 0xFF) got.push_back({e.tick, e.status, e.data1, e.data2});
    EXPECT_EQ(got, GetParam().events);
    EXPECT_EQ(track.end_tick, GetParam().end_tick);
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        append(out, p);
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ReadTrack,
    testing::Values(
        TrackCase{"RunningStatus",
                  join({ev(0, {0x90, 60, 100}), ev(10, {62, 100}), ev(10, {60, 0}), end_of_track(5)}),
                  {{0, 0x90, 60, 100}, {10, 0x90, 62, 100}, {20, 0x90, 60, 0}},
                  25},
        TrackCase{"OneDataByteMessagesUnderRunningStatus",
                  join({ev(0, {0xC3, 5}), ev(1, {6}), ev(1, {0xD3, 90}), end_of_track(0)}),
                  {{0, 0xC3, 5, 0}, {1, 0xC3, 6, 0}, {2, 0xD3, 90, 0}},
                  2},
        TrackCase{"SkippedEventsKeepTheirDeltaTimes",
                  join({ev(7, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}), ev(5, {0xF7, 0x01, 0x42}),
                        ev(3, {0xFF, 0x01, 0x04, 'n', 'o', 't', 'e'}), ev(2, {0x91, 64, 80}), end_of_track(0)}),
                  {{17, 0x91, 64, 80}},
                  17},
        TrackCase{"RunningStatusOutlivesAMetaEvent",
                  join({ev(0, {0x90, 60, 100}), ev(0, {0xFF, 0x06, 0x01, 'A'}), ev(4, {60, 0}), end_of_track(0)}),
                  {{0, 0x90, 60, 100}, {4, 0x90, 60, 0}},
                  4},
        TrackCase{"NothingAfterTheEndOfTrack",
                  join({ev(0, {0x90, 60, 100}), end_of_track(8), ev(0, {0x90, 62, 100})}),
                  {{0, 0x90, 60, 100}},
                  8},
        TrackCase{"CutOffInAMessageKeepsWhatCameBefore",
                  join({ev(0, {0x90, 60, 100}), ev(3, {0x90, 62})}),
                  {{0, 0x90, 60, 100}},
                  0},
        TrackCase{"DataByteWithoutStatusEndsTheTrack", join({ev(0, {60, 100}), ev(0, {0x90, 62, 100})}), {}, 0},
        TrackCase{"FiveByteDeltaEndsTheTrack",
                  join({ev(0, {0x90, 60, 100}), Bytes{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 62, 100}}),
                  {{0, 0x90, 60, 100}},
                  0},
        TrackCase{"MetaLongerThanTheTrackEndsIt",
                  join({ev(0, {0x90, 60, 100}), ev(1, {0xFF, 0x01, 0x7F, 'x'})}),
                  {{0, 0x90, 60, 100}},
                  0},
        TrackCase{"SystemRealTimeByteEndsTheTrack",
                  join({ev(0, {0x90, 60, 100}), ev(1, {0xF8}), ev(0, {62, 1})}),
                  {{0, 0x90, 60, 100}},
                  0},
        TrackCase{"LongestDeltaTime",
                  join({ev(0x0FFFFFFF, {0x80, 60, 0}), end_of_track(0x0FFFFFFF)}),
                  {{0x0FFFFFFF, 0x80, 60, 0}},
                  0x1FFFFFFE}),
    zelvane::test::case_name);

TEST(ReadTrack, TempoChangesComeWithTheirTicksAndAZeroTempoIsPassedOver) {
    const Bytes bytes = join({tempo(0, 400000), tempo(96, 0), tempo(96, 0x123456), end_of_track(0)});
    const Track track = read_track(bytes);
    ASSERT_EQ(track.events.size(), 2u);
    EXPECT_EQ(track.events[0].tick, 0u);
    EXPECT_EQ(track.events[0].tempo_us, 400000u);
    EXPECT_EQ(track.events[1].tick, 192u);
    EXPECT_EQ(track.events[1].tempo_us, 0x123456u);
}

} // namespace
} // namespace zelvane::audio::test
