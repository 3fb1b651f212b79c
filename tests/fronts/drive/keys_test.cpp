// Key names and characters as BIOS codes of a US keyboard, and the C escapes of expected text.
#include "zelvane/drive.h"

#include <gtest/gtest.h>
#include "zelvane/test/case_name.h"

namespace zelvane::drive {
namespace {

// Checks the three translations that a session's steps rest on: key_code() from a key's name or a
// 0x number, character_key() from one typed character, and unescape() from backslash escapes to
// bytes. A code holds the scan code in its high byte and the character in its low byte, so "a" is
// 0x1E61 and "A", on the same key, 0x1E41; Left, which types nothing, is 0x4B00. Each function
// gives nullopt for input it cannot translate.
struct KeyCase {
    const char* name;
    std::uint16_t code;
    friend std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }
};

class DriveKeyName : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DriveKeyName, GivesTheBiosCode) {
    EXPECT_EQ(key_code(GetParam().name), GetParam().code);
}

// gtest needs a distinct name for each case. The index provides that, whatever identifier() makes
// of a name like ".".
INSTANTIATE_TEST_SUITE_P(
    Keys, DriveKeyName,
    ::testing::Values(KeyCase{"Esc", 0x011B}, KeyCase{"esc", 0x011B}, KeyCase{"Enter", 0x1C0D},
                      KeyCase{"Backspace", 0x0E08}, KeyCase{"Tab", 0x0F09}, KeyCase{"Space", 0x3920},
                      KeyCase{"Left", 0x4B00}, KeyCase{"Right", 0x4D00}, KeyCase{"Up", 0x4800}, KeyCase{"Down", 0x5000},
                      KeyCase{"Home", 0x4700}, KeyCase{"End", 0x4F00}, KeyCase{"Ins", 0x5200}, KeyCase{"Del", 0x5300},
                      KeyCase{"PgUp", 0x4900}, KeyCase{"PgDn", 0x5100}, KeyCase{"F1", 0x3B00}, KeyCase{"F10", 0x4400},
                      KeyCase{"F11", 0x8500}, KeyCase{"F12", 0x8600}, KeyCase{"a", 0x1E61}, KeyCase{"A", 0x1E41},
                      KeyCase{"3", 0x0433}, KeyCase{"d", 0x2064}, KeyCase{".", 0x342E}, KeyCase{"F", 0x2146},
                      KeyCase{"L", 0x264C}, KeyCase{"I", 0x1749}, KeyCase{"0x0002", 0x0002}, KeyCase{"0X1c0d", 0x1C0D}),
    [](const auto& info) { return zelvane::test::identifier(info.param.name) + "_" + std::to_string(info.index); });

TEST(DriveKeys, NamesThatAreNoKey) {
    // "0x" has no digits, "0x10000" is one more than 16 bits can hold, and "é" is not an ASCII
    // character.
    for (const char* name : {"", "Escape2", "F13", "0x", "0xZZ", "0x10000", "é"})
        EXPECT_EQ(key_code(name), std::nullopt) << name;
}

TEST(DriveKeys, TypedCharactersUseTheirKeys) {
    // "3d.FLI", as typed into the player's field
    const std::pair<char, std::uint16_t> typed[] = {{'3', 0x0433}, {'d', 0x2064}, {'.', 0x342E},   {'F', 0x2146},
                                                    {'L', 0x264C}, {'I', 0x1749}, {' ', 0x3920},   {'\n', 0x1C0D},
                                                    {'?', 0x353F}, {'|', 0x2B7C}, {'\x02', 0x3002}};
    // '\n' stands for Enter, whose character is 0x0D and not 0x0A. '\x02' is Ctrl+B, the scan code
    // of B (0x30) with character 2.
    for (auto [c, code] : typed)
        EXPECT_EQ(character_key(c), code) << int(c);
    EXPECT_EQ(character_key('\xB0'), std::nullopt);
}

TEST(DriveText, EscapesBecomeBytes) {
    // The C++ literal uses up one level of backslashes: unescape() receives the four characters a,
    // \, n, b and returns three.
    EXPECT_EQ(unescape("a\\nb"), "a\nb");
    EXPECT_EQ(unescape("\\xB5\\xC7\\t\\\\"), "\xB5\xC7\t\\");
    // A single hex digit is enough after \x.
    EXPECT_EQ(unescape("\\x7"), "\x07");
    EXPECT_EQ(unescape("\\\"q\\\""), "\"q\"");
    EXPECT_EQ(unescape("end\\"), std::nullopt);
    EXPECT_EQ(unescape("\\xG1"), std::nullopt);
    EXPECT_EQ(unescape("\\q"), std::nullopt);
}

} // namespace
} // namespace zelvane::drive
