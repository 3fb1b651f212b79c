// The wire between the server and its page: the first byte of every WebSocket message says what
// it is, and the close codes say why a socket ended.  The page's JavaScript gets the same names
// from protocol.js, written at build time from the tables below.
//
// The server's messages:
//   'F' a frame (frames.h)      'S' a block of sound (speaker.h)
//   'T' the session's token (32 characters), then the name of the server that holds it
//   'E' the launcher has ended: the lesson is over
//   'W' the server drains: the lesson ends in the seconds that follow, as text
//   'P' a seat's thumbnail, to the teacher's page (thumbnail.h)
//   'L' the answer to the page's liveness ping
// The page's messages (messages.h):
//   'M' the pointer moved       'D' a button went down      'U' a button came up
//   'K' a key                   'A' the last frame is drawn 'S' sound on or off
//   'L' a liveness ping: the page hears from the server at least once a second, or takes the link for dead
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace zelvane::web {

inline constexpr std::uint8_t kFrameMessage = 'F';
inline constexpr std::uint8_t kSoundMessage = 'S';
inline constexpr std::uint8_t kTokenMessage = 'T';
inline constexpr std::uint8_t kEndMessage = 'E';
inline constexpr std::uint8_t kDrainMessage = 'W';
inline constexpr std::uint8_t kThumbnailMessage = 'P';
inline constexpr std::uint8_t kPongMessage = 'L';

inline constexpr std::uint8_t kMoveMessage = 'M';
inline constexpr std::uint8_t kPressMessage = 'D';
inline constexpr std::uint8_t kReleaseMessage = 'U';
inline constexpr std::uint8_t kKeyMessage = 'K';
inline constexpr std::uint8_t kDrawnMessage = 'A';
inline constexpr std::uint8_t kSoundSwitchMessage = 'S';
inline constexpr std::uint8_t kPingMessage = 'L';

// WebSocket close codes: the standard ones the server uses, then its own (4000 and up).
inline constexpr int kCloseNormal = 1000;       // the lesson is over
inline constexpr int kClosePolicy = 1008;       // a malformed message or a flood of them
inline constexpr int kCloseTryLater = 1013;     // every seat is taken, or the session could not start
inline constexpr int kClosePageLeft = 4001;     // the page was closed or reloaded: a reload comes back at once
inline constexpr int kClosePageReturns = 4002;  // the page heard nothing for seconds: it comes back by its token
inline constexpr int kCloseSessionGone = 4404;  // the session asked to return to is not here
inline constexpr int kCloseSessionIdle = 4408;  // the session ended after a long time without input
inline constexpr int kCloseNameRefused = 4400;  // the learner's name has control characters or is too long
inline constexpr int kCloseNameRequired = 4401; // the room lets in named learners only
inline constexpr int kCloseElsewhere = 4409;    // another page returned with the token: the lesson is there
inline constexpr int kCloseEndedByTeacher = 4410;
inline constexpr int kCloseDrained = 4503; // the server drained for maintenance: the drain time passed

struct WireName {
    std::string_view name; // as the page's script calls it
    int value;
};

inline constexpr std::array kServerMessages{
    WireName{"FRAME", kFrameMessage}, WireName{"SOUND", kSoundMessage},         WireName{"TOKEN", kTokenMessage},
    WireName{"END", kEndMessage},     WireName{"THUMBNAIL", kThumbnailMessage}, WireName{"DRAIN", kDrainMessage},
    WireName{"PONG", kPongMessage},
};
inline constexpr std::array kPageMessages{
    WireName{"MOVE", kMoveMessage}, WireName{"PRESS", kPressMessage}, WireName{"RELEASE", kReleaseMessage},
    WireName{"KEY", kKeyMessage},   WireName{"DRAWN", kDrawnMessage}, WireName{"SOUND", kSoundSwitchMessage},
    WireName{"PING", kPingMessage},
};
inline constexpr std::array kCloseCodes{
    WireName{"NORMAL", kCloseNormal},
    WireName{"POLICY", kClosePolicy},
    WireName{"TRY_LATER", kCloseTryLater},
    WireName{"PAGE_LEFT", kClosePageLeft},
    WireName{"PAGE_RETURNS", kClosePageReturns},
    WireName{"SESSION_GONE", kCloseSessionGone},
    WireName{"SESSION_IDLE", kCloseSessionIdle},
    WireName{"ELSEWHERE", kCloseElsewhere},
    WireName{"NAME_REFUSED", kCloseNameRefused},
    WireName{"NAME_REQUIRED", kCloseNameRequired},
    WireName{"ENDED_BY_TEACHER", kCloseEndedByTeacher},
    WireName{"DRAINED", kCloseDrained},
};

} // namespace zelvane::web
