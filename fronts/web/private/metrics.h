// /metrics: the room's figures in the Prometheus text format, for a monitor that scrapes every
// server of a district (the seats, the sessions and how they ended, what went out, their CPU
// and memory).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "room.h"

namespace zelvane::web {

// What the room counts from its start.
struct RoomCounters {
    std::map<std::string, std::uint64_t> ended; // sessions by how they ended (the log's words)
    std::uint64_t refused = 0;                  // new pages told that the room is full
    std::uint64_t bytes_sent = 0;               // to the pages over their WebSockets
    std::uint64_t screen_looks = 0;             // sessions' screens captured to see what changed
};

// The label a session's end goes under: the log's words as one lower-case word with
// underscores ("closed by the page" is closed_by_the_page).
std::string end_label(std::string_view ended_by);

// The exposition, version 0.0.4 of the text format.
std::string metrics_text(const RoomFigures& figures, const RoomCounters& counters);

inline constexpr std::string_view kMetricsType = "text/plain; version=0.0.4; charset=utf-8";

} // namespace zelvane::web
