// The door's check of a learner's name.  The teacher's page shows the name as text, so markup
// in it is harmless; what is refused is what no name holds: control characters (a line break, an
// escape sequence), the line and paragraph separators, bytes that are not UTF-8, and length.
#include "learner_name.h"

#include <cstdint>

#include "room.h"

namespace zelvane::web {
namespace {

// The next code point of UTF-8 text, or -1 for a malformed, over-long or surrogate sequence.
long next_code_point(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    int extra = 0;
    long cp = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, cp = lead & 0x07;
    } else {
        return -1;
    }
    if (at + extra >= text.size()) return -1;
    for (int i = 1; i <= extra; ++i) {
        const std::uint8_t b = byte(at + i);
        if ((b & 0xC0) != 0x80) return -1;
        cp = cp << 6 | (b & 0x3F);
    }
    at += extra + 1;
    static constexpr long least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return cp;
}

bool control(long cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

NameCheck check_name(std::string_view utf8) {
    std::size_t characters = 0;
    bool has_control = false;
    for (std::size_t at = 0; at < utf8.size();) {
        const long cp = next_code_point(utf8, at);
        if (cp < 0) return NameCheck::NotText;
        has_control = has_control || control(cp);
        ++characters;
    }
    if (has_control) return NameCheck::ControlCharacter;
    return characters > kNameMostCharacters ? NameCheck::TooLong : NameCheck::Good;
}

NameOffer offered_name(std::string_view header) {
    NameOffer offer;
    while (!header.empty()) {
        const std::string_view item = next_header_item(header);
        if (item.substr(0, kNamePrefix.size()) != kNamePrefix) continue;
        offer.protocol = std::string(item);
        const std::string_view hex = item.substr(kNamePrefix.size());
        // four bytes a character at most: anything longer is too long whatever it holds
        if (hex.size() > kNameMostCharacters * 4 * 2) {
            offer.check = NameCheck::TooLong;
            return offer;
        }
        if (hex.size() % 2 != 0) {
            offer.check = NameCheck::NotText;
            return offer;
        }
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const int high = hex_digit(hex[i]), low = hex_digit(hex[i + 1]);
            if (high < 0 || low < 0) {
                offer.check = NameCheck::NotText;
                return offer;
            }
            offer.name += static_cast<char>(high << 4 | low);
        }
        offer.check = check_name(offer.name);
        return offer;
    }
    return offer;
}

} // namespace zelvane::web
