// Writing the class for the teacher's page.
#include "teacher_class.h"

#include <cstdio>

#include "zelvane/progress.h"
#include "zelvane/results.h"

namespace zelvane::web {

std::string json_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, the bytes of UTF-8 text are negative and would pass for control
        // characters below 0x20; as unsigned they are copied through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
            // Six characters and the closing zero fit.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// None, and a value outside the enum, leave the switch and give "none".
const char* database_word(DatabaseState state) {
    switch (state) {
    case DatabaseState::Ok:
        return "ok";
    case DatabaseState::Unreachable:
        return "unreachable";
    case DatabaseState::None:
        break;
    }
    return "none";
}

std::string quoted(std::string_view text) {
    return "\"" + json_escaped(text) + "\"";
}

} // namespace

// The time comes from the caller, so that two views can be compared as text: room_loop builds the
// text with 0 to see whether the class changed, and again with the real time only when it sends.
std::string class_json(const ClassView& view, std::int64_t now_ms) {
    std::string out = "{\"type\":\"class\",\"server\":" + quoted(view.server) + ",\"now\":" + std::to_string(now_ms) +
                      ",\"database\":\"" + database_word(view.database) + "\",\"servers\":[";
    for (std::size_t i = 0; i < view.servers.size(); ++i)
        out += (i ? "," : "") + quoted(view.servers[i]);
    out += "],\"seats\":[";
    for (std::size_t i = 0; i < view.seats.size(); ++i) {
        const SeatRow& s = view.seats[i];
        out += i ? ",{" : "{";
        // A seat without a score gets null, which keeps it apart from a score of 0.
        out += "\"server\":" + quoted(s.server) + ",\"seat\":" + std::to_string(s.seat) +
               ",\"name\":" + quoted(s.name) + ",\"since\":" + std::to_string(s.since_ms) +
               ",\"input\":" + std::to_string(s.input_ms) + ",\"lesson\":" + quoted(s.lesson) +
               ",\"screen\":" + std::to_string(s.screen) + ",\"screens\":" + std::to_string(s.screens) +
               ",\"score\":" + (s.score ? std::to_string(*s.score) : std::string("null")) +
               ",\"questions\":" + std::to_string(s.questions) + "}";
    }
    out += "]}";
    return out;
}

// Copies a stored record into the page's row. The lesson "none" becomes an empty string. A
// negative score means there is none: score and questions then keep what the row already held,
// while 0 counts as a score.
void take_seat_record(const results::SeatRecord& record, SeatRow& row) {
    row.lesson = record.lesson == "none" ? "" : record.lesson;
    row.screen = record.screen;
    row.screens = record.screens;
    if (record.score >= 0) {
        row.score = record.score;
        row.questions = kTestQuestions;
    }
}

// Goes through the same record as the results, so both read progress by one set of rules. When no
// progress can be read the row stays as the caller filled it.
void read_seat_progress(Machine& machine, SeatRow& row) {
    const std::optional<Progress> progress = read_progress(machine);
    if (!progress) return;
    results::SeatRecord record;
    results::fill_seat(record, *progress);
    take_seat_record(record, row);
}

} // namespace zelvane::web
