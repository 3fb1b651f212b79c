// The teacher's key: a key file is taken only when no one else may read it and it holds a key;
// the key is found in the query or the cookie and compared whole.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "teacher_key.h"
#include "zelvane/test/temp_dir.h"

namespace zelvane::web {
namespace {

namespace fs = std::filesystem;

// One file to write and the verdict expected of the reader. Every case with taken set holds the
// same key, because the test compares the result with a single literal.
struct KeyFile {
    const char* name;
    std::string text;
    mode_t mode;
    bool taken;
};
// GoogleTest finds this by argument type and prints the case's name in a failure.
void PrintTo(const KeyFile& c, std::ostream* os) {
    *os << c.name;
}

class ReadTeacherKey : public testing::TestWithParam<KeyFile> {};

TEST_P(ReadTeacherKey, TakesOnlyAPrivateFileWithAKey) {
    zelvane::test::TempDir dir;
    const fs::path file = dir.path() / "key";
    std::ofstream(file) << GetParam().text;
    // The mode is set after the temporary stream has written and closed the file: the umask would
    // otherwise shape it, and 0400 set earlier could stop the write.
    chmod(file.c_str(), GetParam().mode);
    std::string error;
    const auto key = read_teacher_key(file, &error);
    EXPECT_EQ(key.has_value(), GetParam().taken) << error;
    if (key) {
        // Both accepted files give these 20 characters, so the newline that ends one of them is
        // not part of the key.
        EXPECT_EQ(*key, "0123456789abcdef-XYZ");
    } else {
        EXPECT_NE(error.find(file.string()), std::string::npos) << "the message names the file";
    }
}

// 0640 and 0604 each add a single read bit to 0600, so group and others are tested apart. A
// newline is accepted at the end but not inside, and a semicolon would end the value in a cookie
// header.
INSTANTIATE_TEST_SUITE_P(Files, ReadTeacherKey,
                         testing::Values(KeyFile{"Private", "0123456789abcdef-XYZ\n", 0600, true},
                                         KeyFile{"ReadOnlyForItsOwner", "0123456789abcdef-XYZ", 0400, true},
                                         KeyFile{"GroupMayRead", "0123456789abcdef-XYZ\n", 0640, false},
                                         KeyFile{"OthersMayRead", "0123456789abcdef-XYZ\n", 0604, false},
                                         KeyFile{"TooShort", "secret\n", 0600, false},
                                         KeyFile{"TwoLines", "0123456789abcdef\nXYZ\n", 0600, false},
                                         KeyFile{"CookieBreaker", "0123456789abcdef;XYZ\n", 0600, false},
                                         KeyFile{"Empty", "", 0600, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadTeacherKey, RefusesWhatIsNotARegularFile) {
    zelvane::test::TempDir dir;
    std::string error;
    EXPECT_FALSE(read_teacher_key(dir.path(), &error));
    EXPECT_FALSE(read_teacher_key(dir.path() / "missing", &error));
    // Both calls share the string, and it is read only after the second, so the text sought is the
    // system's message for the missing path.
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    // a link could lead anywhere: the key file is named itself
    std::ofstream(dir.path() / "real") << "0123456789abcdef-XYZ";
    // The target would be accepted under its own name, so the refusal below can come only from the
    // link.
    chmod((dir.path() / "real").c_str(), 0600);
    fs::create_symlink(dir.path() / "real", dir.path() / "link");
    EXPECT_FALSE(read_teacher_key(dir.path() / "link", &error));
}

TEST(TeacherKey, IsFoundInTheQueryOrTheCookieAndComparedWhole) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(key_in_query("/teacher?key=" + key), key);
    EXPECT_EQ(key_in_query("/teacher?x=1&key=" + key + "&y=2"), key);
    // "monkey=" ends in "key=", so a plain substring search would wrongly find a key here; the
    // parameter's whole name has to match.
    EXPECT_EQ(key_in_query("/teacher?monkey=" + key), "");
    EXPECT_EQ(key_in_query("/teacher"), "");
    EXPECT_EQ(key_in_cookies("a=1; zelvane_teacher=" + key + "; b=2"), key);
    EXPECT_EQ(key_in_cookies("xzelvane_teacher=" + key), "");
    EXPECT_TRUE(key_matches(key, key));
    // The first 31 of 32 characters, then 33: neither a prefix nor an extension of the key
    // matches.
    EXPECT_FALSE(key_matches(key.substr(0, 31), key));
    EXPECT_FALSE(key_matches(key + "0", key));
    EXPECT_FALSE(key_matches("", key));
    EXPECT_FALSE(key_matches("", "")) << "no key opens nothing";
    // HttpOnly hides the cookie from page scripts, SameSite=Strict keeps it off cross-site
    // requests, and Path limits it to /teacher and what lies below.
    const std::string cookie = teacher_cookie(key);
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    EXPECT_NE(cookie.find("Path=/teacher"), std::string::npos);
}

} // namespace
} // namespace zelvane::web
