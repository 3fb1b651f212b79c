// The fronts' kit on a headless machine of the test's own: the watcher says once that the screen
// changed, a loudspeaker sleeps while the card rests and wakes for a sound, a recording keeps
// every frame, silence included.
#include "zelvane/card_player.h"
#include "zelvane/screen_watcher.h"
#include "zelvane/sound_card.h"
#include "zelvane/test/processes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace zelvane {
namespace {

using namespace std::chrono_literals;
using test::wait_until;

MachineMapping make_machine(int time_scale) {
    MachineOptions options;
    options.start_display = false;
    options.time_scale = time_scale;
    std::string error;
    auto mapping = create_machine(options, &error);
    if (!mapping) ADD_FAILURE() << error;
    return std::move(*mapping);
}

TEST(ScreenWatcher, SaysOnceThatTheScreenChangedUntilArmedAgain) {
    MachineMapping mapping = make_machine(0);
    Machine& m = *mapping.get();
    std::atomic<int> calls{0};
    fronts::ScreenWatcher watcher(m, [&] { ++calls; });
    const std::uint32_t shown = m.hardware.video.generation.load();
    watcher.arm(shown);
    video_changed(m);
    ASSERT_TRUE(wait_until([&] { return calls == 1; }, 5s));
    // changes while unarmed are not told; arming with what is shown now waits for the next one
    video_changed(m);
    video_changed(m);
    watcher.arm(m.hardware.video.generation.load());
    video_changed(m);
    ASSERT_TRUE(wait_until([&] { return calls == 2; }, 5s));
    // armed with a generation older than the screen's, it tells at once
    watcher.arm(shown);
    ASSERT_TRUE(wait_until([&] { return calls == 3; }, 5s));
    watcher.stop();
    EXPECT_EQ(calls, 3);
}

struct Heard {
    std::atomic<std::size_t> frames{0};
    std::atomic<int> loudest{0};
    fronts::PacedPlayer::Sink sink() {
        return [this](std::span<const std::int16_t> stereo) {
            for (std::int16_t s : stereo)
                if (std::abs(s) > loudest) loudest = std::abs(s);
            frames += stereo.size() / 2;
        };
    }
};

TEST(PacedPlayer, ALoudspeakerSleepsWhileTheCardRestsAndWakesForASound) {
    MachineMapping mapping = make_machine(1);
    Machine& m = *mapping.get();
    const SoundCard& card = m.hardware.sound;
    Heard heard;
    fronts::PacedPlayer player(m, fronts::PacedPlayer::Kind::Loudspeaker, 1024, heard.sink());
    ASSERT_TRUE(wait_until([&] { return card.player_asleep.load() == 1; }, 10s)) << "never went to sleep";
    EXPECT_EQ(card.player_resting.load(), 1u) << "asleep, the machine's clock keeps the time";
    EXPECT_EQ(heard.loudest, 0);

    ASSERT_TRUE(samples_claim(m, 22050));
    const std::vector<std::int16_t> tone(4410, 12000);
    ASSERT_EQ(samples_push(m, tone.data(), tone.size()), tone.size());
    EXPECT_TRUE(wait_until([&] { return heard.loudest > 0; }, 10s)) << "the sound did not wake it";
    EXPECT_TRUE(wait_until([&] { return samples_unplayed(m) == 0; }, 10s));
    samples_release(m);
    // asleep again, it still ends at once when stopped (the destructor rings the doorbell)
    ASSERT_TRUE(wait_until([&] { return card.player_asleep.load() == 1; }, 10s));
}

TEST(PacedPlayer, ARecordingKeepsEverySilentFrameAndRendersUpToItsEnd) {
    MachineMapping mapping = make_machine(1);
    Machine& m = *mapping.get();
    Heard heard;
    double seconds = 0;
    {
        fronts::PacedPlayer player(m, fronts::PacedPlayer::Kind::Recording, 1024, heard.sink());
        const auto started = std::chrono::steady_clock::now(); // no earlier than the player's own start
        // well past the second of rest after which a loudspeaker would sleep
        ASSERT_TRUE(wait_until([&] { return heard.frames >= fronts::CardPlayer::rate * 3 / 2; }, 10s));
        EXPECT_EQ(m.hardware.sound.player_asleep.load(), 0u);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    EXPECT_GE(static_cast<double>(heard.frames), seconds * fronts::CardPlayer::rate)
        << "the recording ends with the block that holds the moment it was stopped";
    EXPECT_EQ(heard.frames % 1024, 0u);
}

} // namespace
} // namespace zelvane
