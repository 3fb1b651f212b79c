// Each family is written once with its HELP and TYPE lines; counters end in _total, gauges say
// their unit in their name, as Prometheus's own checker wants them.
#include "metrics.h"

#include <cstdio>

namespace zelvane::web {

namespace {

// Builds the text of a metrics page from a room's figures and counters. For each metric,
// metrics_text writes the HELP and TYPE lines through family and then the values, through sample
// for gauges held as double and through count for whole numbers. It only appends to one string and
// keeps no state between calls.
void family(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

void sample(std::string& out, const std::string& name, double value) {
    char text[64];
    // Six significant digits: 2.5 stays 2.5, but 12345678 would become 1.23457e+07.
    std::snprintf(text, sizeof text, " %.6g\n", value);
    out += name + text;
}

// Writes every digit, so large counters and byte sums do not lose their small steps to the
// rounding in sample.
void count(std::string& out, const std::string& name, std::uint64_t value) {
    out += name + " " + std::to_string(value) + "\n";
}

} // namespace

// Makes a label value of lower case letters, digits and single underscores, which needs no
// escaping inside the quotes. "Page closed (idle)" becomes page_closed_idle: each run of other
// characters turns into one underscore, written only when another word follows.
std::string end_label(std::string_view ended_by) {
    std::string label;
    bool gap = false;
    for (char c : ended_by) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
        if (!word) {
            // Stays false while the label is empty, so leading punctuation leaves no underscore in
            // front.
            gap = !label.empty();
            continue;
        }
        if (gap) label += '_';
        gap = false;
        label += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return label.empty() ? "other" : label;
}

std::string metrics_text(const RoomFigures& figures, const RoomCounters& counters) {
    std::string out;
    family(out, "zelvane_seats", "gauge", "Learners the server takes at once.");
    sample(out, "zelvane_seats", figures.seats);
    family(out, "zelvane_seats_free", "gauge", "Seats a new learner may take now (none while draining).");
    // Asks room_ready first, so a room that takes nobody shows 0 even with seats unused.
    sample(out, "zelvane_seats_free", room_ready(figures) ? figures.seats - figures.in_use : 0);
    family(out, "zelvane_sessions", "gauge", "Sessions with a machine, connected or waiting for their page.");
    sample(out, "zelvane_sessions", figures.in_use);
    family(out, "zelvane_sessions_waiting_for_page", "gauge", "Sessions whose page's connection dropped.");
    sample(out, "zelvane_sessions_waiting_for_page", figures.waiting);
    family(out, "zelvane_draining", "gauge", "1 while the server drains after SIGTERM, else 0.");
    sample(out, "zelvane_draining", figures.draining ? 1 : 0);
    family(out, "zelvane_sessions_started_total", "counter", "Sessions started.");
    count(out, "zelvane_sessions_started_total", figures.started);
    family(out, "zelvane_sessions_ended_total", "counter", "Sessions ended, by how they ended.");
    for (const auto& [reason, ended] : counters.ended)
        count(out, "zelvane_sessions_ended_total{reason=\"" + end_label(reason) + "\"}", ended);
    family(out, "zelvane_pages_refused_total", "counter", "New pages told that the room is full.");
    count(out, "zelvane_pages_refused_total", counters.refused);
    family(out, "zelvane_sent_bytes_total", "counter", "Bytes sent to the pages over their WebSockets.");
    count(out, "zelvane_sent_bytes_total", counters.bytes_sent);
    family(out, "zelvane_screen_looks_total", "counter",
           "Times a session's screen was captured and compared with what its page shows.");
    count(out, "zelvane_screen_looks_total", counters.screen_looks);
    family(out, "zelvane_sessions_cpu_cores", "gauge",
           "CPU of every session's processes over the last second, in cores.");
    // Percent of one core into cores: 250 becomes 2.5.
    sample(out, "zelvane_sessions_cpu_cores", figures.cpu_percent / 100);
    family(out, "zelvane_sessions_memory_bytes", "gauge",
           "Memory of every session's processes (proportional set size).");
    count(out, "zelvane_sessions_memory_bytes", figures.memory);
    return out;
}

} // namespace zelvane::web
