// The door and admission: who may open a session, who may return to one, and the WebSocket's
// settings for a page.
#include "door.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <cstdio>

#include "http_answers.h"
#include "learner_name.h"
#include "live.h"
#include "protocol.h"
#include "room.h"
#include "server.h"

namespace zelvane::web {
namespace {

constexpr std::size_t kMaxPageMessage = 64; // the page's messages are a few bytes each
constexpr auto kIdleTimeout = 60s;          // a ping after half of it, closed after all of it

// The words the page may add to the launcher's command line, by the query of its /ws request.
std::vector<std::string> launcher_arguments(std::string_view target) {
    const auto q = target.find('?');
    if (q == std::string_view::npos) return {};
    std::string_view query = target.substr(q + 1);
    std::vector<std::string> words;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        if (item == "nosound") words.emplace_back("-nosound");
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
    return words;
}

awaitable<void> refuse(beast::tcp_stream& stream, const http::request<http::empty_body>& request, http::status status,
                       std::string body, std::string type = "text/plain; charset=utf-8") {
    auto response = plain(request, status, std::move(type), std::move(body));
    response.keep_alive(false);
    if (status == http::status::service_unavailable) response.set(http::field::retry_after, "15");
    beast::error_code ec;
    co_await http::async_write(stream, response, asio::redirect_error(use_awaitable, ec));
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

awaitable<void> start_session(Server& server, beast::tcp_stream stream, http::request<http::empty_body> request) {
    const auto origin = request[http::field::origin];
    const auto host = request[http::field::host];
    if (!origin_allowed({origin.data(), origin.size()}, {host.data(), host.size()})) {
        co_await refuse(stream, request, http::status::forbidden, "WebSocket only from this server's own page\n");
        co_return;
    }
    const auto protocols = request[http::field::sec_websocket_protocol];
    const std::string resume = resume_protocol({protocols.data(), protocols.size()});
    std::shared_ptr<Live> returning;
    if (!resume.empty()) returning = server.find_session(resume.substr(kResumePrefix.size()));
    if (!returning && server.full()) {
        server.count_refused();
        co_await refuse(stream, request, http::status::service_unavailable, full_page(), "text/html; charset=utf-8");
        co_return;
    }
    // a new learner's name, checked at the door (a returning page's session has it already)
    const NameOffer name = resume.empty() ? offered_name({protocols.data(), protocols.size()}) : NameOffer{};
    const int name_refusal = name.check != NameCheck::Good                                        ? kCloseNameRefused
                             : name.protocol.empty() && resume.empty() && server.names_required() ? kCloseNameRequired
                                                                                                  : 0;
    if (resume.empty()) server.hold_seat(); // freed once the session is open, or failed
    auto ws = std::make_shared<Live::Socket>(std::move(stream));
    websocket::permessage_deflate deflate;
    deflate.server_enable = true;
    deflate.compLevel = 1; // the fast path: one thread compresses for the whole room
    ws->set_option(deflate);
    // A page that draws nothing new sends nothing: pings (answered by the browser itself) keep
    // the socket of a still screen open and find a vanished browser within a minute.
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.idle_timeout = kIdleTimeout;
    timeouts.keep_alive_pings = true;
    ws->set_option(timeouts);
    ws->read_message_max(kMaxPageMessage);
    ws->binary(true);
    // the page's subprotocol is answered, or its browser drops the connection
    const std::string answered = !resume.empty() ? resume : name.protocol;
    if (!answered.empty()) {
        ws->set_option(websocket::stream_base::decorator([answered](websocket::response_type& response) {
            response.set(http::field::sec_websocket_protocol, answered);
        }));
    }
    beast::error_code ec;
    co_await ws->async_accept(request, asio::redirect_error(use_awaitable, ec));
    if (ec) {
        if (resume.empty()) server.free_seat();
        co_return;
    }
    if (name_refusal) {
        // told at once, so that the page asks for a name (another one) and comes again
        server.free_seat();
        co_await ws->async_close(websocket::close_code(name_refusal), asio::redirect_error(use_awaitable, ec));
        co_return;
    }
    if (!resume.empty()) {
        if (returning && !returning->waiting_for_page() && returning->processes_gone()) returning.reset();
        if (!returning) {
            // the session is over or was never here: the page offers to start again
            co_await ws->async_close(websocket::close_code(kCloseSessionGone), asio::redirect_error(use_awaitable, ec));
            co_return;
        }
        returning->attach(ws);
        co_return;
    }
    const std::string_view target(request.target().data(), request.target().size());
    std::string error;
    auto session = co_await server.open_session(launcher_arguments(target), error);
    server.free_seat();
    if (!session) {
        std::fprintf(stderr, "zelvane-web: no session: %s\n", error.c_str());
        co_await ws->async_close(websocket::close_code(kCloseTryLater), asio::redirect_error(use_awaitable, ec));
        co_return;
    }
    const int number = server.next_session_number();
    std::fprintf(stderr, "zelvane-web: session %d started in %s (launcher %d)\n", number, session->dir().c_str(),
                 static_cast<int>(session->leader()));
    auto live = std::make_shared<Live>(server, std::move(session), number, name.name);
    live->attach(ws);
    co_await live->run();
}

awaitable<void> serve(Server& server, tcp::socket socket, bool admin) {
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    for (;;) {
        http::request_parser<http::empty_body> parser;
        parser.header_limit(16 * 1024);
        parser.body_limit(0);
        stream.expires_after(30s);
        beast::error_code ec;
        co_await http::async_read(stream, buffer, parser, asio::redirect_error(use_awaitable, ec));
        if (ec) co_return;
        http::request<http::empty_body> request = parser.release();
        const std::string_view target(request.target().data(), request.target().size());
        if (websocket::is_upgrade(request) && path_of(target) == "/ws" && !admin) {
            stream.expires_never();
            co_await start_session(server, std::move(stream), std::move(request));
            co_return;
        }
        if (websocket::is_upgrade(request) && TeacherDesk::owns(path_of(target)) && !admin) {
            stream.expires_never();
            co_await server.desk().upgrade(std::move(stream), std::move(request));
            co_return;
        }
        auto response = answer(request, server, admin);
        co_await http::async_write(stream, response, asio::redirect_error(use_awaitable, ec));
        if (ec || !response.keep_alive()) break;
    }
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

} // namespace

awaitable<void> accept_loop(Server& server, tcp::acceptor& acceptor, bool admin) {
    for (;;) {
        beast::error_code ec;
        tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(use_awaitable, ec));
        if (ec) {
            if (ec == asio::error::operation_aborted) co_return;
            continue;
        }
        asio::co_spawn(acceptor.get_executor(), serve(server, std::move(socket), admin), asio::detached);
    }
}

} // namespace zelvane::web
