// The room's door: who may come in (seats, the page's own origin, a returning session's
// token), how fast a page may speak, and what the room tells a balancer or a monitor.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelvane::web {

// A session's token: 128 bits from the kernel's random source, as 32 hex digits.  It is told to
// its page alone and never written to a log.
std::string new_token();

// The subprotocol a returning page names to resume its session ("zelvane.resume.TOKEN"), from
// the Sec-WebSocket-Protocol header; empty when there is none.
inline constexpr std::string_view kResumePrefix = "zelvane.resume.";
std::string resume_protocol(std::string_view header);
// True when the header offers a resume protocol that is not one of ours ("zelvane.resume." and
// anything but 32 hex digits): such a request is refused, never taken for a new session.
bool bad_resume_protocol(std::string_view header);
// Takes the next of a header's comma-separated items off its front, without the spaces around it.
std::string_view next_header_item(std::string_view& header);
// The value of name=... in a request target's query, or empty.
std::string query_value(std::string_view target, std::string_view name);

// True when a WebSocket upgrade may be accepted: no Origin (a tool, not a page) or the origin
// of the page this host serves (http or https, the same host and port).
bool origin_allowed(std::string_view origin, std::string_view host);

// The page a new learner gets when every seat is taken (status 503), with a retry.
std::string full_page();

struct RoomFigures {
    int in_use = 0;  // sessions with a machine, connected or waiting for their page to return
    int waiting = 0; // of them, those whose connection dropped
    int seats = 0;
    double cpu_percent = 0;   // of one core, every session's processes, over the last second
    std::uint64_t memory = 0; // bytes, every session's processes
    std::uint64_t started = 0;
    bool draining = false; // after SIGTERM: the running sessions go on, nobody new comes in
};
// Ready for a new learner: a seat free and the server not draining (/healthz says 200).
bool room_ready(const RoomFigures& figures);
std::string status_json(const RoomFigures& figures);
std::string health_json(const RoomFigures& figures);

// A page's messages per second: a burst of `burst`, then `rate` a second.  A page that sends
// more is not a learner.
class MessageBudget {
  public:
    MessageBudget(double rate, double burst) : rate_(rate), burst_(burst), left_(burst) {}
    bool take(std::chrono::steady_clock::time_point now);

  private:
    double rate_, burst_, left_;
    std::chrono::steady_clock::time_point last_{};
};

} // namespace zelvane::web
