// The card's blocks in the page's words.
#include "card_message.h"

#include "protocol.h"
#include "speaker.h"

namespace zelvane::web {
namespace {

// Low byte first, and only the low 16 bits are kept: 0x1234 goes out as 34 12.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
}

} // namespace

std::vector<std::uint8_t> card_message(const audio::CardRelay::Block& block) {
    std::vector<std::uint8_t> out;
    // Each stereo pair of samples becomes one byte, hence half their number.
    out.reserve(kCardHeaderBytes + kCardWriteBytes * block.writes.size() + block.samples.size() / 2);
    out.push_back(kCardMessage);
    put16(out, block.frames);
    put16(out, static_cast<std::uint32_t>(block.writes.size()));
    for (const audio::CardRelay::Write& w : block.writes) {
        put16(out, w.offset);
        put16(out, w.reg);
        out.push_back(w.value);
    }
    // Left and right are averaged into one value before coding, so 1000 and 3000 are sent as 2000.
    // An empty block adds nothing, and an odd sample at the end is left out.
    for (std::size_t f = 0; f + 1 < block.samples.size(); f += 2)
        out.push_back(mu_law(static_cast<std::int16_t>((block.samples[f] + block.samples[f + 1]) / 2)));
    return out;
}

} // namespace zelvane::web
