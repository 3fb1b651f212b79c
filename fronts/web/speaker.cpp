// The page's loudspeaker.
#include "speaker.h"

#include "card_message.h"

namespace zelvane::web {
namespace {

// About 20 ms, the window's block; even, as the page takes the frames in pairs.
constexpr std::size_t kBlockFrames = 994;

} // namespace

// Mu-law as in G.711: sign, three-bit exponent and four-bit mantissa, all inverted. A sample of
// 1000 becomes 1132 with the bias; its highest set bit is 0x400, so the exponent is 3, the
// mantissa (1132 >> 6) & 15 = 1, and the byte ~0x31 = 0xCE.
std::uint8_t mu_law(std::int16_t sample) {
    constexpr int kBias = 0x84, kClip = 32635;
    int s = sample;
    const int sign = s < 0 ? 0x80 : 0;
    // Negated as an int, so that -32768 does not overflow.
    if (s < 0) s = -s;
    // The clip and the bias add up to 32767, which keeps the highest set bit at 0x4000 or below,
    // where the search starts. The bias also puts a bit at 0x80 or above, so exponent 0 still has
    // its leading bit.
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
    // One type byte, four of rate, then one for each pair of frames: 502 bytes for a block of 994
    // frames.
    out.reserve(5 + frames / 2);
    out.push_back(kSoundMessage);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(kPageSoundRate >> shift & 0xFF));
    // Two stereo frames are averaged into one mono sample, halving the rate; an odd last frame is
    // dropped. The sum of four samples is taken as an int, and a quarter of it fits 16 bits again.
    for (std::size_t f = 0; f + 1 < frames; f += 2) {
        const int sum = stereo[f * 2] + stereo[f * 2 + 1] + stereo[f * 2 + 2] + stereo[f * 2 + 3];
        out.push_back(mu_law(static_cast<std::int16_t>(sum / 4)));
    }
    return out;
}

namespace {

fronts::PacedPlayer page_player(Machine& machine, PageSound how, std::function<void(std::vector<std::uint8_t>)> block) {
    constexpr auto kind = fronts::PacedPlayer::Kind::Loudspeaker;
    if (how == PageSound::Chip)
        return {machine, kind, kBlockFrames,
                fronts::PacedPlayer::RelaySink(
                    [block = std::move(block)](const audio::CardRelay::Block& b) { block(card_message(b)); })};
    return {machine, kind, kBlockFrames,
            fronts::PacedPlayer::Sink(
                [block = std::move(block)](std::span<const std::int16_t> stereo) { block(page_sound_block(stereo)); })};
}

} // namespace

WebSpeaker::WebSpeaker(Machine& machine, PageSound how, std::function<void(std::vector<std::uint8_t>)> block)
    : how_(how), player_(page_player(machine, how, std::move(block))) {}

} // namespace zelvane::web
