// The page's loudspeaker.
#include "speaker.h"

#include <chrono>
#include <climits>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "sound_renderer.h"
#include "zelvane/sound_card.h"

namespace zelvane::web {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kBlock = 20ms;         // about the window's block
constexpr auto kRestBeforeSleep = 1s; // rested this long (the release tails are over), it sleeps
constexpr int kAsleepLookMs = 1000;

// Ends the speaker's sleep on the card's doorbell at once (the writers ring it the same way).
void ring(Machine& m) {
    auto& bell = m.hardware.sound.doorbell;
    bell.fetch_add(1, std::memory_order_seq_cst);
    static_assert(sizeof(bell) == sizeof(std::uint32_t));
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&bell), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace

std::uint8_t mu_law(std::int16_t sample) {
    constexpr int kBias = 0x84, kClip = 32635;
    int s = sample;
    const int sign = s < 0 ? 0x80 : 0;
    if (s < 0) s = -s;
    if (s > kClip) s = kClip;
    s += kBias;
    int exponent = 7;
    for (int mask = 0x4000; (s & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (s >> (exponent + 3)) & 0x0F;
    return static_cast<std::uint8_t>(~(sign | exponent << 4 | mantissa));
}

std::vector<std::uint8_t> page_sound_block(std::span<const std::int16_t> stereo) {
    const std::size_t frames = stereo.size() / 2;
    std::vector<std::uint8_t> out;
    out.reserve(5 + frames / 2);
    out.push_back(kSoundMessage);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(kPageSoundRate >> shift & 0xFF));
    for (std::size_t f = 0; f + 1 < frames; f += 2) {
        const int sum = stereo[f * 2] + stereo[f * 2 + 1] + stereo[f * 2 + 2] + stereo[f * 2 + 3];
        out.push_back(mu_law(static_cast<std::int16_t>(sum / 4)));
    }
    return out;
}

WebSpeaker::WebSpeaker(Machine& machine, std::function<void(std::vector<std::uint8_t>)> block)
    : machine_(machine), block_(std::move(block)), thread_([this] { run(); }) {}

WebSpeaker::~WebSpeaker() {
    stop_ = true;
    ring(machine_);
    thread_.join();
}

void WebSpeaker::run() {
    audio::SoundRenderer renderer(machine_);
    std::vector<std::int16_t> stereo;
    auto started = Clock::now();
    auto next = started;
    auto rested_since = started;
    std::uint64_t due = 0; // chip frames owed since `started`, rendered in whole pairs
    while (!stop_) {
        next += kBlock;
        std::this_thread::sleep_until(next);
        const auto now = Clock::now();
        const auto owed = static_cast<std::uint64_t>(std::chrono::duration<double>(now - started).count() *
                                                     audio::SoundRenderer::rate) &
                          ~std::uint64_t{1};
        const std::size_t frames = static_cast<std::size_t>(std::min<std::uint64_t>(owed - due, kChipRate / 5));
        due = owed;
        stereo.assign(frames * 2, 0);
        renderer.render(stereo);
        if (!renderer.resting()) rested_since = now;
        if (now - rested_since < kRestBeforeSleep) block_(page_sound_block(stereo));
        if (renderer.resting() && now - rested_since >= kRestBeforeSleep && !sound_work_waiting(machine_)) {
            renderer.suspend();
            while (!stop_ && !sound_wait_for_work(machine_, kAsleepLookMs)) {
            }
            renderer.resume();
            next = started = rested_since = Clock::now();
            due = 0;
        }
    }
}

} // namespace zelvane::web
