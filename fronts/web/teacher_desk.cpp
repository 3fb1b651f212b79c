// The desk's plain answers: the key at the door (traded once for a cookie), the page's files,
// the results as CSV and the end of a session.
#include "teacher_desk.h"

#include <algorithm>
#include <tuple>

#include "http_answers.h"
#include "room.h"
#include "teacher_key.h"
#include "zelvane/results.h"

namespace zelvane::web {
namespace {

std::string_view text_of(beast::string_view s) {
    return {s.data(), s.size()};
}

// The desk's pages are for one person: kept by no cache and sent with no referrer.
Response respond(const Request& request, http::status status, std::string type = {}, std::string body = {}) {
    Response response = plain(request, status, std::move(type), std::move(body));
    if (response[http::field::content_type].empty()) response.erase(http::field::content_type);
    response.set(http::field::cache_control, "no-store");
    response.set("Referrer-Policy", "no-referrer");
    return response;
}

std::int64_t epoch_ms(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::int64_t now_ms() {
    return epoch_ms(std::chrono::system_clock::now());
}

} // namespace

bool TeacherDesk::owns(std::string_view path) {
    return path == "/teacher" || path.substr(0, 9) == "/teacher/";
}

bool TeacherDesk::allowed(const Request& request) const {
    const std::string_view target = text_of(request.target());
    if (key_matches(key_in_query(target), key_)) return true;
    return key_matches(key_in_cookies(text_of(request[http::field::cookie])), key_);
}

std::shared_ptr<Seat> TeacherDesk::find(int number) const {
    for (auto& seat : room_.seats())
        if (seat->number() == number && !seat->over()) return seat;
    return nullptr;
}

SeatRow TeacherDesk::row(Seat& seat) const {
    SeatRow row;
    row.server = room_.server;
    row.seat = seat.number();
    row.name = seat.learner();
    row.since_ms = epoch_ms(seat.since());
    row.input_ms = epoch_ms(seat.last_input());
    if (room_.progress) room_.progress(seat, row);
    return row;
}

ClassView TeacherDesk::local_view() const {
    ClassView view;
    view.server = room_.server;
    view.servers = {room_.server};
    view.database = room_.database ? room_.database() : DatabaseState::None;
    for (auto& seat : room_.seats())
        if (!seat->over()) view.seats.push_back(row(*seat));
    return view;
}

ClassView TeacherDesk::view() const {
    ClassView view = local_view();
    if (room_.shared_class)
        if (auto shared = room_.shared_class(view)) view = std::move(*shared);
    // in the order of the servers' names and the seats' numbers, as the teacher finds them again
    std::sort(view.seats.begin(), view.seats.end(), [](const SeatRow& a, const SeatRow& b) {
        return std::tie(a.server, a.seat) < std::tie(b.server, b.seat);
    });
    return view;
}

Response TeacherDesk::answer(const Request& request) {
    const std::string_view target = text_of(request.target());
    const std::string_view path = target.substr(0, target.find('?'));
    // without the key nothing is said: not even whether the page exists
    if (!allowed(request)) return respond(request, http::status::forbidden);
    const bool get = request.method() == http::verb::get || request.method() == http::verb::head;
    Response response;
    if (path == "/teacher" || (path == "/teacher/" && !key_in_query(target).empty())) {
        // the key is traded for the cookie, and the address without it takes the key's place
        response = respond(request, http::status::see_other);
        response.set(http::field::location, "/teacher/");
        response.set(http::field::set_cookie, teacher_cookie(key_));
    } else if (path == "/teacher/end") {
        const auto origin = request[http::field::origin], host = request[http::field::host];
        if (request.method() != http::verb::post || !origin_allowed(text_of(origin), text_of(host))) {
            response = respond(request, http::status::forbidden);
        } else if (auto seat = find(std::atoi(query_value(target, "seat").c_str()))) {
            seat->end_by_teacher();
            response = respond(request, http::status::no_content);
        } else {
            response = respond(request, http::status::not_found, "text/plain; charset=utf-8", "没有这个座位。\n");
        }
    } else if (!get) {
        response = respond(request, http::status::method_not_allowed);
        response.set(http::field::allow, "GET, HEAD");
    } else if (path == "/teacher/class.json") {
        response = respond(request, http::status::ok, "application/json", class_json(view(), now_ms()));
    } else if (path == "/teacher/results.csv") {
        // without a results store nothing is kept: the header alone, so that a spreadsheet opens it
        const std::optional<std::string> csv = room_.results_csv ? room_.results_csv() : results::to_csv({}, {});
        if (csv) {
            response = respond(request, http::status::ok, "text/csv; charset=utf-8", *csv);
            response.set(http::field::content_disposition, "attachment; filename=\"results.csv\"");
        } else {
            response = respond(request, http::status::service_unavailable, "text/plain; charset=utf-8",
                               "成绩数据库现在连不上，请稍后再试。\n");
        }
    } else {
        const std::string_view name = path == "/teacher/" ? "/index.html" : path.substr(8);
        const PageFile* found = nullptr;
        for (const PageFile& file : teacher_files())
            if (file.path == name) found = &file;
        response = found ? respond(request, http::status::ok, std::string(found->type), std::string(found->body))
                         : respond(request, http::status::not_found, "text/plain; charset=utf-8", "not found\n");
    }
    if (request.method() == http::verb::head) response.body().clear();
    return response;
}

} // namespace zelvane::web
