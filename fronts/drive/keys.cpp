// Key names of the driver's steps turned into BIOS key codes (scan code << 8 | character) as a
// US keyboard produces them, and the C escapes of expected output turned into bytes.
#include "zelvane/steps.h"

#include <array>
#include <cctype>
#include <charconv>
#include <strings.h>

namespace zelvane::drive {

namespace {

struct NamedKey {
    const char* name;
    std::uint16_t code;
};

// The low byte is zero for keys that produce no character, such as the cursor and function keys.
// One-character names don't get as far as this table, since key_code hands them to character_key
// first.
constexpr std::array<NamedKey, 27> kNamedKeys{{
    {"Esc", 0x011B},   {"Enter", 0x1C0D}, {"Backspace", 0x0E08}, {"Tab", 0x0F09},  {"Space", 0x3920}, {"Left", 0x4B00},
    {"Right", 0x4D00}, {"Up", 0x4800},    {"Down", 0x5000},      {"Home", 0x4700}, {"End", 0x4F00},   {"Ins", 0x5200},
    {"Del", 0x5300},   {"PgUp", 0x4900},  {"PgDn", 0x5100},      {"F1", 0x3B00},   {"F2", 0x3C00},    {"F3", 0x3D00},
    {"F4", 0x3E00},    {"F5", 0x3F00},    {"F6", 0x4000},        {"F7", 0x4100},   {"F8", 0x4200},    {"F9", 0x4300},
    {"F10", 0x4400},   {"F11", 0x8500},   {"F12", 0x8600},
}};

// Scan codes of the printable keys: each row gives the unshifted and the shifted character.
struct KeyRow {
    // The scan code of the row's first key. The others follow one by one, so a character's place
    // in the string is its offset from here.
    std::uint8_t first_scan;
    const char* plain;
    // Must be as long as plain, because character_key walks both with one index and stops only at
    // the end of plain.
    const char* shifted;
};

constexpr std::array<KeyRow, 4> kRows{{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2C, "zxcvbnm,./", "ZXCVBNM<>?"},
}};

std::uint16_t code(unsigned scan, unsigned character) {
    return static_cast<std::uint16_t>(scan << 8 | character);
}

} // namespace

// Keys that fit no row come from the switch, the other printable ones from a search of the rows.
// 'S' stands second in the row starting at 0x1E, so it gets scan code 0x1F and the result is
// 0x1F53.
std::optional<std::uint16_t> character_key(char c) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
    case ' ':
        return code(0x39, ' ');
    case '\\':
        return code(0x2B, '\\');
    case '|':
        return code(0x2B, '|');
    case '\n':
    case '\r':
        return code(0x1C, '\r');
    case '\t':
        return code(0x0F, '\t');
    case '\b':
        return code(0x0E, '\b');
    case '\x1b':
        return code(0x01, 0x1B);
    default:
        break;
    }
    for (const KeyRow& row : kRows) {
        for (std::size_t i = 0; row.plain[i]; ++i) {
            if (row.plain[i] == c || row.shifted[i] == c) return code(row.first_scan + i, byte);
        }
    }
    // Backspace, Tab, line feed and Enter were taken by the switch and don't get here. Byte 3
    // becomes 'c', whose code is 0x2E63; its scan half joined with 3 gives 0x2E03. The inner call
    // gets a letter, so it ends in the rows.
    if (byte >= 1 && byte <= 26) { // Ctrl with a letter: the letter's key, the control character
        if (auto letter = character_key(static_cast<char>('a' + byte - 1))) return code(*letter >> 8, byte);
    }
    return std::nullopt;
}

std::optional<std::uint16_t> key_code(std::string_view name) {
    if (name.size() == 1) return character_key(name[0]);
    // One to four hex digits may follow the prefix, so the value fits 16 bits. A character left
    // over refuses the name.
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X') && name.size() <= 6) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(name.data() + 2, name.data() + name.size(), value, 16);
        if (ec == std::errc() && end == name.data() + name.size()) return static_cast<std::uint16_t>(value);
        return std::nullopt;
    }
    // The lengths are compared first because a string_view has no terminator and a mere prefix
    // such as "Es" must not match. Case is ignored.
    for (const NamedKey& k : kNamedKeys)
        if (name.size() == std::char_traits<char>::length(k.name) && strncasecmp(name.data(), k.name, name.size()) == 0)
            return k.code;
    return std::nullopt;
}

std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A lone backslash at the end has nothing to escape, so the whole text is refused.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'e':
            out += '\x1b';
            break;
        case '0':
            out += '\0';
            break;
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case '\'':
            out += '\'';
            break;
        case 'x': {
            unsigned value = 0;
            std::size_t digits = 0;
            // Takes two digits at most, unlike C, so "\x41B" is the byte 0x41 and then 'B'. The
            // script writer's escaped() relies on this when a hex digit follows an escaped byte.
            while (digits < 2 && i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                const char h = text[++i];
                value = value * 16 + static_cast<unsigned>(
                                         std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (h | 0x20) - 'a' + 10);
                ++digits;
            }
            if (digits == 0) return std::nullopt;
            out += static_cast<char>(value);
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace zelvane::drive
