// Reading, checking and carrying the teacher's key.
#include "teacher_key.h"

#include "room.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvane::web {
namespace {

// Both ends are allowed.
constexpr std::size_t kLeastKey = 16, kMostKey = 128;

// None of these characters needs escaping in a query or ends a cookie's value, so teacher_cookie
// can write the key as it is.
bool key_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

// Gives the key without its line end, or nullopt with the reason in `error`, which may be null.
std::optional<std::string> read_teacher_key(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = file.string() + ": " + why;
        return std::nullopt;
    };
    // opened first and then examined, so that what is checked is what is read
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st {};
    std::string text;
    const bool examined = fstat(fd, &st) == 0;
    // A larger file is not read at all: the text stays empty and is refused below for its length.
    if (examined && S_ISREG(st.st_mode) && st.st_size <= 4096) {
        text.resize(static_cast<std::size_t>(st.st_size));
        const ssize_t got = read(fd, text.data(), text.size());
        // A failed read also leaves an empty text, and so ends in the length message.
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    // Closed before the checks, so that none of the returns below has to do it.
    close(fd);
    if (!examined || !S_ISREG(st.st_mode)) return fail("not a regular file");
    if (st.st_uid != geteuid()) return fail("belongs to another user");
    // Any permission bit for group or others refuses the file: 0640 & 077 is 040, while 0600 and
    // 0400 give 0.
    if (st.st_mode & 077) return fail("others may read or change it; make it mode 0600 (chmod 600)");
    std::string_view key = text;
    // One line end is taken off, "\n" or "\r\n". A second one stays in the key and fails the
    // character check.
    if (!key.empty() && key.back() == '\n') key.remove_suffix(1);
    if (!key.empty() && key.back() == '\r') key.remove_suffix(1);
    if (key.size() < kLeastKey || key.size() > kMostKey)
        return fail("the key must be one line of 16 to 128 characters");
    for (char c : key)
        if (!key_character(c)) return fail("the key may hold only letters, digits, '-', '_', '.' and '~'");
    return std::string(key);
}

// An empty key matches nothing, not even an empty given one; otherwise a request without a key
// would be let in.
bool key_matches(std::string_view given, std::string_view key) {
    if (key.empty()) return false;
    // every byte of the key is looked at whatever the given one holds
    unsigned difference = given.size() == key.size() ? 0 : 1;
    // Runs over the key's length, with 0 for the bytes a shorter given one lacks. Extra bytes of a
    // longer one are not compared, as the length has already set the difference.
    for (std::size_t i = 0; i < key.size(); ++i)
        difference |= static_cast<unsigned char>(key[i]) ^ static_cast<unsigned char>(i < given.size() ? given[i] : 0);
    return difference == 0;
}

std::string key_in_query(std::string_view target) {
    return query_value(target, "key");
}

// Walks the "name=value" items between semicolons and returns the value of the first with the
// desk's name, or an empty string, which key_matches refuses. Items without '=' are passed over.
std::string key_in_cookies(std::string_view header) {
    while (!header.empty()) {
        const auto semi = header.find(';');
        const std::string_view item = trimmed(header.substr(0, semi));
        header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
        const auto eq = item.find('=');
        if (eq != std::string_view::npos && trimmed(item.substr(0, eq)) == kTeacherCookie)
            return std::string(trimmed(item.substr(eq + 1)));
    }
    return {};
}

// Without an expiry it is a session cookie, and the path makes the browser send it to the desk's
// addresses only.
std::string teacher_cookie(std::string_view key) {
    return std::string(kTeacherCookie) + "=" + std::string(key) + "; Path=/teacher; HttpOnly; SameSite=Strict";
}

} // namespace zelvane::web
