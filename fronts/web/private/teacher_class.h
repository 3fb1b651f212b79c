// The class as the teacher's page is told it: a row a seat (which server, which seat, the
// learner's name, since when they are there and since when without input, where they are in
// which lesson, the test's score), with the servers of the class and the state of the results
// database, as one JSON text:
//   {"type":"class","server":NAME,"now":MS,"database":"none"|"ok"|"unreachable","servers":[...],
//    "seats":[{"server":..,"seat":N,"name":..,"since":MS,"input":MS,"lesson":..,"screen":N,
//              "screens":N,"score":N|null,"questions":N}]}
// Times are milliseconds since 1970 by the server's clock.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvane {
struct Machine;
}
namespace zelvane::results {
struct SeatRecord;
}

namespace zelvane::web {

struct SeatRow {
    std::string server;
    int seat = 0;
    std::string name;
    std::int64_t since_ms = 0, input_ms = 0;
    std::string lesson; // the program the learner is in ("modtour"), empty before the menu
    int screen = 0, screens = 0;
    std::optional<int> score;
    int questions = 0;
    bool operator==(const SeatRow&) const = default;
};

enum class DatabaseState { None, Ok, Unreachable };

struct ClassView {
    std::string server; // the one that tells it
    DatabaseState database = DatabaseState::None;
    std::vector<std::string> servers;
    std::vector<SeatRow> seats;
    bool operator==(const ClassView&) const = default;
};

std::string class_json(const ClassView& view, std::int64_t now_ms);

// Where the learner of a machine is, from its progress record: the lesson, screen and score;
// the same from a seat's record as its server wrote it to the results database.
void read_seat_progress(Machine& machine, SeatRow& row);
void take_seat_record(const results::SeatRecord& record, SeatRow& row);

// A JSON string's body: quotes, backslashes and control characters escaped, and '<', '>' and
// '&' as \u escapes so that the text is inert wherever it lands.
std::string json_escaped(std::string_view text);

} // namespace zelvane::web
