// A learner's name as the page brings it to the door: optional, up to 16 characters of any
// script, no control character.  The page sends it as a WebSocket subprotocol,
// "zelvane.name." and the hex digits of its UTF-8 bytes, so that it never lands in an access log
// with the request's address; the server answers with the same word.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace zelvane::web {

inline constexpr std::string_view kNamePrefix = "zelvane.name.";
inline constexpr std::size_t kNameMostCharacters = 16;

enum class NameCheck { Good, TooLong, ControlCharacter, NotText };

// What is wrong with a name (UTF-8), if anything.  Characters are Unicode code points, as the
// page counts them.
NameCheck check_name(std::string_view utf8);

struct NameOffer {
    std::string protocol; // the word as the page sent it, to be answered with; empty: no name offered
    std::string name;     // its UTF-8 text
    NameCheck check = NameCheck::Good;
};
// The name among the subprotocols of a Sec-WebSocket-Protocol header.
NameOffer offered_name(std::string_view header);

} // namespace zelvane::web
