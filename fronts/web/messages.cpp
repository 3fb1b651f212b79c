// The page's messages, checked byte by byte before anything reaches the machine.
#include "messages.h"

#include "zelvane/input.h"

namespace zelvane::web {
namespace {

// Decodes the page's binary messages and carries them out on a session's machine. parse_message
// takes the first byte as the kind, demands the exact length and range for it, and gives nullopt
// for anything else; apply then acts on the result without checking again, so it should be handed
// only what parse_message accepted.
int read16(std::span<const std::uint8_t> b, std::size_t at) {
    // Low byte first, then read as signed: FE FF makes 0xFFFE, which is -2. The caller must have
    // checked the length.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | b[at + 1] << 8));
}

} // namespace

std::optional<PageMessage> parse_message(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    PageMessage m;
    switch (bytes[0]) {
    case kMoveMessage:
        if (bytes.size() != 5) return std::nullopt;
        m.kind = PageMessage::Kind::Move;
        m.x = read16(bytes, 1);
        m.y = read16(bytes, 3);
        return m;
    case kPressMessage:
    case kReleaseMessage:
        // Kind, button, x and y make 1 + 1 + 2 + 2 = 6 bytes. The button limit matters because
        // apply casts the number straight to MouseButton.
        if (bytes.size() != 6 || bytes[1] > 2) return std::nullopt;
        m.kind = bytes[0] == kPressMessage ? PageMessage::Kind::Press : PageMessage::Kind::Release;
        m.button = bytes[1];
        m.x = read16(bytes, 2);
        m.y = read16(bytes, 4);
        return m;
    case kKeyMessage:
        if (bytes.size() != 3) return std::nullopt;
        m.kind = PageMessage::Kind::Key;
        m.code = static_cast<std::uint16_t>(bytes[1] | bytes[2] << 8);
        return m;
    case kDrawnMessage:
        if (bytes.size() != 1) return std::nullopt;
        m.kind = PageMessage::Kind::Drawn;
        return m;
    case kSoundSwitchMessage:
        // With values above 2 refused here, the last arm of the choice below stands for 0 alone.
        if (bytes.size() != 2 || bytes[1] > 2) return std::nullopt;
        m.kind = PageMessage::Kind::Sound;
        m.sound = bytes[1] == 2 ? PageSound::Chip : bytes[1] == 1 ? PageSound::Rendered : PageSound::Off;
        return m;
    case kPingMessage:
        if (bytes.size() != 1) return std::nullopt;
        m.kind = PageMessage::Kind::Ping;
        return m;
    default:
        return std::nullopt;
    }
}

void apply(Machine& machine, const PageMessage& message) {
    switch (message.kind) {
    case PageMessage::Kind::Move:
        move_pointer(machine, message.x, message.y);
        break;
    case PageMessage::Kind::Press:
    case PageMessage::Kind::Release: {
        // The pointer goes first, so that the button changes at the place the message names and
        // not where the last move left it.
        move_pointer(machine, message.x, message.y);
        const auto button = static_cast<MouseButton>(message.button);
        if (message.kind == PageMessage::Kind::Press)
            press_mouse_button(machine, button);
        else
            release_mouse_button(machine, button);
        break;
    }
    case PageMessage::Kind::Key:
        push_key(machine, message.code);
        break;
    // These change nothing in the machine; they are listed so that the switch covers them by name.
    case PageMessage::Kind::Drawn:
    case PageMessage::Kind::Sound:
    case PageMessage::Kind::Ping:
        break;
    }
}

} // namespace zelvane::web
