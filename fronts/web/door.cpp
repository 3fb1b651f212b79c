// The door and admission: who may open a session, who may return to one, and the WebSocket's
// settings for a page.
#include "door.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/write.hpp>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <unistd.h>

#include "http_answers.h"
#include "hosts.h"
#include "learner_name.h"
#include "live.h"
#include "page_socket.h"
#include "protocol.h"
#include "room.h"
#include "server.h"
#include "tls_door.h"

namespace zelvane::web {
namespace {

constexpr auto kIdleTimeout = 60s; // a ping after half of it, closed after all of it
constexpr const char* kForeignHost = "这台服务器不以这个名字提供课件。\n"
                                     "This server does not answer to that name (zelvane-web --host NAME names it).\n";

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

constexpr std::chrono::milliseconds kFirstPause = 10ms; // the door's wait when it is out of descriptors, doubled up to
constexpr std::chrono::milliseconds kLongestPause = 1s;
constexpr std::size_t kKeptForSessions = 16; // descriptors a session's start takes, about
constexpr auto kTellOutEvery = 60s;          // the log says that the door ran out at most this often

// By the number: comparing with the generic conditions calls into Boost's generic category, which
// the undefined-behaviour sanitizer takes for an object of no type (and ends the server there).
bool out_of_descriptors(const beast::error_code& ec) {
    if (ec.category() != boost::system::system_category()) return false;
    const int e = ec.value();
    return e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM;
}

// A descriptor kept for the moment there is none: closed to take one waiting connection and tell
// it that the server is busy, then taken again.
class Reserve {
  public:
    Reserve() : fd_(open("/dev/null", O_RDONLY | O_CLOEXEC)) {}
    ~Reserve() {
        if (fd_ >= 0) close(fd_);
    }
    Reserve(const Reserve&) = delete;
    Reserve& operator=(const Reserve&) = delete;

    // plain: the port speaks plain HTTP; a TLS page could not read the words, and is only closed
    void answer_busy(tcp::acceptor& acceptor, bool plain) {
        if (fd_ < 0) return;
        close(fd_);
        beast::error_code ec;
        tcp::socket late(acceptor.get_executor());
        acceptor.accept(late, ec);
        if (!ec) {
            late.non_blocking(true, ec);
            if (plain) asio::write(late, asio::buffer(kBusy), ec); // a few bytes: they fit in the socket's buffer
            late.shutdown(tcp::socket::shutdown_both, ec);
            late.close(ec);
        }
        fd_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
    }

  private:
    static constexpr std::string_view kBusy = "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\n"
                                              "Content-Type: text/plain; charset=utf-8\r\nContent-Length: 37\r\n"
                                              "Connection: close\r\n\r\n服务器正忙，请稍后再试。\n";
    int fd_;
};

awaitable<void> refuse(beast::tcp_stream& stream, const http::request<http::empty_body>& request, http::status status,
                       std::string body, std::string type = "text/plain; charset=utf-8") {
    auto response = plain(request, status, std::move(type), std::move(body));
    response.keep_alive(false);
    if (status == http::status::service_unavailable) response.set(http::field::retry_after, "15");
    beast::error_code ec;
    co_await http::async_write(stream, response, asio::redirect_error(use_awaitable, ec));
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

// What the door decided of a page, for the network thread that takes it in.
struct Admission {
    std::string resume;                     // the subprotocol of a returning page
    NameOffer name;                         // a new learner's name
    int name_refusal = 0;                   // the close code for a name that cannot be let in
    std::shared_ptr<Live> returning;        // the session a returning page comes back to
    std::optional<NetThreads::Lease> lease; // a new session's place on its thread
};

// The rest of a page's way in, on the thread of its session: the WebSocket's handshake, then a
// new session, or the return to one.
awaitable<void> admit(Server& server, tcp::socket socket, http::request<http::empty_body> request, Admission in) {
    auto ws = std::make_shared<Live::Socket>(beast::tcp_stream(std::move(socket)));
    configure_page_socket(*ws);
    // A page that draws nothing new sends nothing: pings (answered by the browser itself) keep
    // the socket of a still screen open and find a vanished browser within a minute.
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.idle_timeout = kIdleTimeout;
    timeouts.keep_alive_pings = true;
    ws->set_option(timeouts);
    // the page's subprotocol is answered, or its browser drops the connection
    const std::string answered = !in.resume.empty() ? in.resume : in.name.protocol;
    if (!answered.empty()) {
        ws->set_option(websocket::stream_base::decorator([answered](websocket::response_type& response) {
            response.set(http::field::sec_websocket_protocol, answered);
        }));
    }
    beast::error_code ec;
    co_await ws->async_accept(request, asio::redirect_error(use_awaitable, ec));
    if (ec) {
        if (in.resume.empty()) server.free_seat();
        co_return;
    }
    if (in.name_refusal) {
        // told at once, so that the page asks for a name (another one) and comes again
        server.free_seat();
        co_await ws->async_close(websocket::close_code(in.name_refusal), asio::redirect_error(use_awaitable, ec));
        co_return;
    }
    if (!in.resume.empty()) {
        auto& returning = in.returning;
        if (returning && !returning->waiting_for_page() && returning->processes_gone()) returning.reset();
        if (!returning) {
            // the session is over or was never here: the page offers to start again
            co_await ws->async_close(websocket::close_code(kCloseSessionGone), asio::redirect_error(use_awaitable, ec));
            co_return;
        }
        co_await returning->take_over(ws);
        co_return;
    }
    const std::string_view target(request.target().data(), request.target().size());
    std::string error;
    auto session = co_await server.open_session(launcher_arguments(target), error);
    if (!session) {
        server.free_seat();
        std::fprintf(stderr, "zelvane-web: no session: %s\n", error.c_str());
        co_await ws->async_close(websocket::close_code(kCloseTryLater), asio::redirect_error(use_awaitable, ec));
        co_return;
    }
    const int number = server.next_session_number();
    std::fprintf(stderr, "zelvane-web: session %d started in %s (launcher %d)\n", number, session->dir().c_str(),
                 static_cast<int>(session->leader()));
    const pid_t launcher = session->leader();
    auto live = std::make_shared<Live>(server, std::move(session), number, in.name.name, ws->get_executor());
    // counted among the sessions before its held seat is given back: the door, on another thread,
    // must never see the room emptier than it is
    server.watch_launcher(launcher, live);
    server.free_seat();
    live->attach(ws);
    co_await live->run();
}

// The door's part, on the server's thread: who may come in, and to which session.
awaitable<void> start_session(Server& server, beast::tcp_stream stream, http::request<http::empty_body> request,
                              const asio::ip::address& from) {
    const auto origin = request[http::field::origin];
    const auto host = request[http::field::host];
    if (!origin_allowed({origin.data(), origin.size()}, {host.data(), host.size()})) {
        co_await refuse(stream, request, http::status::forbidden, "WebSocket only from this server's own page\n");
        co_return;
    }
    const auto protocols = request[http::field::sec_websocket_protocol];
    if (bad_resume_protocol({protocols.data(), protocols.size()})) {
        co_await refuse(stream, request, http::status::bad_request, "a resume token is 32 hex digits\n");
        co_return;
    }
    Admission in;
    in.resume = resume_protocol({protocols.data(), protocols.size()});
    if (!in.resume.empty()) in.returning = server.find_session(in.resume.substr(kResumePrefix.size()));
    if (!in.returning && server.full()) {
        server.count_refused();
        co_await refuse(stream, request, http::status::service_unavailable, full_page(), "text/html; charset=utf-8");
        co_return;
    }
    // a new learner's name, checked at the door (a returning page's session has it already)
    if (in.resume.empty()) in.name = offered_name({protocols.data(), protocols.size()});
    in.name_refusal = in.name.check != NameCheck::Good                                           ? kCloseNameRefused
                      : in.name.protocol.empty() && in.resume.empty() && server.names_required() ? kCloseNameRequired
                                                                                                 : 0;
    if (in.resume.empty()) server.hold_seat(); // freed once the session is open, or failed
    // the connection moves to its session's thread: a returning page's, or the least loaded for a new one
    if (!in.returning) in.lease.emplace(server.nets().take());
    const asio::any_io_executor executor =
        in.returning ? in.returning->executor() : asio::any_io_executor(in.lease->io().get_executor());
    beast::error_code ec;
    tcp::socket own = stream.release_socket();
    const int fd = own.release(ec);
    if (ec) {
        if (in.resume.empty()) server.free_seat();
        co_return;
    }
    // the family of the page's address: a TLS page's connection is the door's end of a socket pair
    tcp::socket moved(executor, from.is_v6() ? tcp::v6() : tcp::v4(), fd);
    asio::co_spawn(executor, admit(server, std::move(moved), std::move(request), std::move(in)), asio::detached);
}

} // namespace

awaitable<void> serve_connection(Server& server, tcp::socket socket, bool admin, asio::ip::address from) {
    beast::tcp_stream stream(std::move(socket));
    Arrival arrival(server.shared_arrivals(), from, [&stream] {
        beast::error_code ignored;
        stream.socket().close(ignored);
    });
    beast::flat_buffer buffer;
    for (;;) {
        http::request_parser<http::empty_body> parser;
        limit_request(parser);
        stream.expires_after(30s);
        beast::error_code ec;
        co_await http::async_read(stream, buffer, parser, asio::redirect_error(use_awaitable, ec));
        if (ec) co_return;
        http::request<http::empty_body> request = parser.release();
        const std::string_view target(request.target().data(), request.target().size());
        // probes and monitors ask by the machine's address; every other request by a name we answer to
        const auto host = request[http::field::host];
        if (!admin && path_of(target) != "/healthz" && !server.hosts().allows({host.data(), host.size()})) {
            co_await refuse(stream, request, http::status::forbidden, kForeignHost);
            co_return;
        }
        if (websocket::is_upgrade(request) && path_of(target) == "/ws" && !admin) {
            stream.expires_never();
            arrival.leave();
            co_await start_session(server, std::move(stream), std::move(request), from);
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

awaitable<void> accept_loop(Server& server, tcp::acceptor& acceptor, bool admin) {
    Reserve reserve;
    beast::error_code ec;
    acceptor.non_blocking(true, ec); // the reserve's accept takes only a connection already there
    asio::steady_timer timer(acceptor.get_executor());
    auto pause = kFirstPause;
    auto told_out = Clock::time_point{};
    for (;;) {
        tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(use_awaitable, ec));
        if (ec == asio::error::operation_aborted) co_return;
        if (ec && !out_of_descriptors(ec)) continue;
        if (ec) {
            // No descriptor for the next page: the connection that waited longest makes room.
            // When every descriptor is a session's, one connection waiting at the door is told
            // that the server is busy, and the door waits a moment (longer each time it is still
            // out) rather than spinning on the same failure.
            if (Clock::now() - told_out >= kTellOutEvery) {
                told_out = Clock::now();
                std::fprintf(stderr,
                             "zelvane-web: out of file descriptors (%zu held by waiting connections): "
                             "the longest waiting are dropped\n",
                             server.arrivals().waiting());
            }
            const std::size_t waiting = server.arrivals().waiting();
            server.arrivals().ran_out(kKeptForSessions);
            if (waiting > 0) continue;
            reserve.answer_busy(acceptor, admin || !server.tls());
            timer.expires_after(pause);
            co_await timer.async_wait(asio::redirect_error(use_awaitable, ec));
            pause = std::min(pause * 2, kLongestPause);
            continue;
        }
        pause = kFirstPause;
        if (!admin && server.tls()) {
            asio::co_spawn(acceptor.get_executor(), serve_tls(server, std::move(socket), server.tls()), asio::detached);
        } else {
            const asio::ip::address from = socket.remote_endpoint(ec).address();
            asio::co_spawn(acceptor.get_executor(), serve_connection(server, std::move(socket), admin, from),
                           asio::detached);
        }
    }
}

} // namespace zelvane::web
