// The frame clock: whole-millisecond waits that add up to the header's interval exactly, so a
// long loop keeps time, and an interval of 0 that still waits.
#include "pacing.h"

#include <gtest/gtest.h>

#include <string>
#include "zelvane/test/case_name.h"

namespace {

struct Clock {
    std::string name;
    std::uint16_t speed_ticks;
    int frames;
    unsigned total_ms;
    unsigned shortest_ms;
    unsigned longest_ms;
};

std::ostream& operator<<(std::ostream& os, const Clock& c) {
    return os << c.name;
}

class Pacing : public ::testing::TestWithParam<Clock> {};

TEST_P(Pacing, WaitsAddUpToTheInterval) {
    zelvane::fli::Pacing pacing(GetParam().speed_ticks);
    unsigned total = 0, shortest = ~0u, longest = 0;
    for (int i = 0; i < GetParam().frames; ++i) {
        const unsigned wait = pacing.next_delay_ms();
        total += wait;
        shortest = std::min(shortest, wait);
        longest = std::max(longest, wait);
    }
    EXPECT_EQ(total, GetParam().total_ms);
    EXPECT_EQ(shortest, GetParam().shortest_ms);
    EXPECT_EQ(longest, GetParam().longest_ms);
}

INSTANTIATE_TEST_SUITE_P(Intervals, Pacing,
                         ::testing::Values(Clock{"OneTickIsAbout14ms", 1, 70, 1000, 14, 15},
                                           Clock{"FiveTicks", 5, 14, 1000, 71, 72},
                                           Clock{"SeventyTicksIsASecond", 70, 3, 3000, 1000, 1000},
                                           // an interval of 0 would spin through the frames: it waits one tick
                                           Clock{"ZeroWaitsOneTick", 0, 70, 1000, 14, 15},
                                           Clock{"LongestInterval", 65535, 2, 1872428, 936214, 936214}),
                         zelvane::test::case_name);

} // namespace
