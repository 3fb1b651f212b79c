// The door's check of a learner's name: any script up to sixteen characters, counted as the page
// counts them; control characters, broken UTF-8 and longer names refused, also when they come
// hex-encoded in the WebSocket's subprotocol.
#include <gtest/gtest.h>

#include "learner_name.h"

namespace zelvane::web {
namespace {

struct NameCase {
    // Becomes part of the gtest name, so it must be unique and made of letters and digits only.
    const char* name;
    // A std::string and not a C string, since one case carries a zero byte inside the name and
    // needs its explicit length of 5.
    std::string text;
    NameCheck check;
};
// gtest finds this by its argument's type and prints the case's name, so raw control bytes stay
// out of the test output.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckName : public testing::TestWithParam<NameCase> {};

TEST_P(CheckName, JudgesTheName) {
    EXPECT_EQ(check_name(GetParam().text), GetParam().check);
}

// Length counts characters, not bytes: sixteen Chinese characters are 48 bytes and pass. Markup is
// judged by length alone: 28 characters are too many, the 8 of ShortMarkup are Good. The NotText
// cases each break UTF-8 in another way: a lone byte, an overlong form, a surrogate, a character
// without its last byte, and a value past U+10FFFF.
INSTANTIATE_TEST_SUITE_P(
    Names, CheckName,
    testing::Values(NameCase{"Latin", "Anna", NameCheck::Good}, NameCase{"Chinese", "王小明", NameCheck::Good},
                    NameCase{"Markup", "<img src=x onerror=alert(1)>", NameCheck::TooLong},
                    NameCase{"ShortMarkup", "<b>x</b>", NameCheck::Good},
                    // sixteen characters of three bytes each, and one more
                    NameCase{"SixteenChineseCharacters", "一二三四五六七八九十一二三四五六", NameCheck::Good},
                    NameCase{"SeventeenChineseCharacters", "一二三四五六七八九十一二三四五六七", NameCheck::TooLong},
                    NameCase{"FourByteCharacters", "𠀀𠀁😀", NameCheck::Good}, NameCase{"Empty", "", NameCheck::Good},
                    NameCase{"LineBreak", "Anna\nBob", NameCheck::ControlCharacter},
                    NameCase{"Escape", "\x1b[31mAnna", NameCheck::ControlCharacter},
                    NameCase{"Delete", "Ann\x7f", NameCheck::ControlCharacter},
                    NameCase{"C1Control", "Ann\xc2\x85", NameCheck::ControlCharacter},
                    NameCase{"LineSeparator", "Ann\xe2\x80\xa8", NameCheck::ControlCharacter},
                    NameCase{"Zero", std::string("Ann\0a", 5), NameCheck::ControlCharacter},
                    NameCase{"Latin1Byte", "Ren\xe9", NameCheck::NotText},
                    NameCase{"OverlongSlash", "\xc0\xaf", NameCheck::NotText},
                    NameCase{"Surrogate", "\xed\xa0\x80", NameCheck::NotText},
                    NameCase{"CutShort", "\xe7\x8e", NameCheck::NotText},
                    NameCase{"BeyondUnicode", "\xf4\x90\x80\x80", NameCheck::NotText}),
    [](const auto& info) { return std::string(info.param.name); });

std::string hex(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, because a signed char from 0x80 up would give a negative index into the digits;
    // 0xE7 becomes "e7".
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(OfferedName, ComesFromItsSubprotocolAmongOthers) {
    const std::string word = std::string(kNamePrefix) + hex("王小明");
    // The spaces around the word are not part of it. `protocol` returns the whole word, prefix and
    // digits, while `name` holds the decoded text.
    const NameOffer offer = offered_name("zelvane.resume.x, " + word + " ,other");
    EXPECT_EQ(offer.protocol, word);
    EXPECT_EQ(offer.name, "王小明");
    EXPECT_EQ(offer.check, NameCheck::Good);
    // An empty `protocol` is how a header without a name is told from one whose name was refused.
    EXPECT_TRUE(offered_name("zelvane.resume.x").protocol.empty());
    EXPECT_TRUE(offered_name("").protocol.empty());
}

TEST(OfferedName, RefusesWhatIsNotANameOfSixteenCharacters) {
    // Three digits make no whole number of bytes, and "zz" on the next line is not hex at all;
    // both count as broken text.
    EXPECT_EQ(offered_name(std::string(kNamePrefix) + "4a6").check, NameCheck::NotText);
    EXPECT_EQ(offered_name(std::string(kNamePrefix) + "zz").check, NameCheck::NotText);
    EXPECT_EQ(offered_name(std::string(kNamePrefix) + hex("a\tb")).check, NameCheck::ControlCharacter);
    // Seventeen letters are 34 digits: the limit holds for the decoded characters, one past
    // sixteen here.
    EXPECT_EQ(offered_name(std::string(kNamePrefix) + hex(std::string(17, 'a'))).check, NameCheck::TooLong);
    // a header far too long is refused before it is decoded
    EXPECT_EQ(offered_name(std::string(kNamePrefix) + std::string(4000, '4')).check, NameCheck::TooLong);
}

} // namespace
} // namespace zelvane::web
