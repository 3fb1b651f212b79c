// The key to the teacher's page.  The server makes one at start (128 random bits) or reads it
// from a file only its owner may read; the teacher opens /teacher?key=KEY once, and from then on
// a cookie that scripts cannot read and other sites cannot send carries it.  The key is compared
// in constant time and never written to the log.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelvane::web {

inline constexpr std::string_view kTeacherCookie = "zelvane_teacher";

// The key in FILE: a regular file of ours that neither group nor others may read or write,
// holding 16 to 128 characters of letters, digits, '-', '_', '.' and '~' (one line).  Nothing and
// a sentence in *error when it is not that.
std::optional<std::string> read_teacher_key(const std::filesystem::path& file, std::string* error);

// True when `given` is the key; the time taken does not depend on where they differ.
bool key_matches(std::string_view given, std::string_view key);

// The key a request brings: in its query ("key=...") or in its Cookie header.
std::string key_in_query(std::string_view target);
std::string key_in_cookies(std::string_view cookie_header);

// The Set-Cookie value that keeps the key for the teacher's pages.
std::string teacher_cookie(std::string_view key);

} // namespace zelvane::web
