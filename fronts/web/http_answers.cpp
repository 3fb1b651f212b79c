// The server's plain HTTP answers.
#include "http_answers.h"

#include "metrics.h"
#include "page.h"
#include "room.h"
#include "server.h"

namespace zelvane::web {
namespace {

template <class Body> void common_headers(http::response<Body>& response, unsigned version, bool keep_alive) {
    response.version(version);
    response.keep_alive(keep_alive);
    response.set(http::field::server, "zelvane-web");
    // A cache may store the answer but must ask the server again before reusing it.
    response.set(http::field::cache_control, "no-cache");
    response.set("X-Content-Type-Options", "nosniff");
}

// The administrators' answers: on their own port when the server has one, else beside the page.
bool admin_path(std::string_view path) {
    return path == "/status" || path == "/metrics";
}

} // namespace

std::string_view path_of(std::string_view target) {
    // Without a '?', find gives npos and substr keeps the whole target; "/ws?nosound" gives "/ws".
    return target.substr(0, target.find('?'));
}

// Takes the protocol version and the keep-alive choice from the request, so the answer fits the
// connection it came on. Callers may still change both, or add headers, before sending.
Response plain(const Request& request, http::status status, std::string type, std::string body) {
    http::response<http::string_body> response;
    common_headers(response, request.version(), request.keep_alive());
    response.result(status);
    response.set(http::field::content_type, type);
    response.body() = std::move(body);
    // Sets Content-Length from the body, so it has to follow the body's assignment.
    response.prepare_payload();
    return response;
}

// The page that returns to a session is served in a full room too: that session keeps its seat.
bool returns_to_session(std::string_view target) {
    const auto query = target.find('?');
    if (query == std::string_view::npos) return false;
    std::string_view rest = target.substr(query + 1);
    while (!rest.empty()) {
        const auto end = rest.find('&');
        const std::string_view word = rest.substr(0, end);
        // The whole word or its "return=" form counts: "/?a=1&return=x" matches at the second
        // item, "/?returning=1" does not. The value is not examined; this only decides whether the
        // page is served, and start_session looks the session up itself.
        if (word == "return" || word.starts_with("return=")) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// The order of the tests matters: the desk's paths go first and meet their own method rules, then
// the port decides which paths exist, then the method is checked, and only then is a path
// answered.
Response answer(const Request& request, Server& server, bool admin) {
    const std::string_view target(request.target().data(), request.target().size());
    const std::string_view path = path_of(target);
    http::response<http::string_body> response;
    if (TeacherDesk::owns(path) && !admin) return server.desk().answer(request);
    // The administrators' port knows only its own paths and /healthz. The page's port hides the
    // administrators' paths once they have a port of their own, and otherwise serves them itself.
    if ((admin && !admin_path(path) && path != "/healthz") || (!admin && admin_path(path) && server.has_admin_port())) {
        response = plain(request, http::status::not_found, "text/plain; charset=utf-8", "not found\n");
    } else if (request.method() != http::verb::get && request.method() != http::verb::head) {
        response = plain(request, http::status::method_not_allowed, "text/plain; charset=utf-8", "only GET and HEAD\n");
        response.set(http::field::allow, "GET, HEAD");
    } else if (path == "/healthz") {
        // A room that is not ready still sends its figures as JSON; only the status turns to 503,
        // which is what a probe acts on.
        const RoomFigures figures = server.figures(false);
        response = plain(request, room_ready(figures) ? http::status::ok : http::status::service_unavailable,
                         "application/json", health_json(figures));
    } else if (path == "/status") {
        response = plain(request, http::status::ok, "application/json", status_json(server.figures(true)));
    } else if (path == "/metrics") {
        response = plain(request, http::status::ok, std::string(kMetricsType),
                         metrics_text(server.figures(true), server.counters()));
    } else if ((path == "/" || path == "/index.html") && server.full() && !returns_to_session(target)) {
        // Only the entry page is refused in a full room; other page files are still served. A new
        // page loaded before the room filled meets the same test again in start_session.
        server.count_refused();
        response = plain(request, http::status::service_unavailable, "text/html; charset=utf-8", full_page());
        response.set(http::field::retry_after, "15");
    } else if (const PageFile* file = find_page_file(path)) {
        response = plain(request, http::status::ok, std::string(file->type), std::string(file->body));
    } else {
        response = plain(request, http::status::not_found, "text/plain; charset=utf-8", "not found\n");
    }
    // Cleared only after plain() has set Content-Length, so a HEAD answer carries the length a GET
    // would have while sending no body.
    if (request.method() == http::verb::head) response.body().clear();
    return response;
}

} // namespace zelvane::web
