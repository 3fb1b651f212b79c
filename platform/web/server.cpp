// The server's connections.  A plain HTTP request gets one of the page's files; an upgrade to
// /ws starts a session that lives as long as its socket: frames go out when the screen changed
// and the page has drawn the last one, input comes in and reaches the machine at once.
#include "server.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <optional>
#include <thread>

#include "frames.h"
#include "messages.h"
#include "page.h"
#include "speaker.h"
#include "watcher.h"

namespace zelvane::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::awaitable;
using asio::use_awaitable;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct ServerSignals {
    explicit ServerSignals(asio::io_context& io) : children(io, SIGCHLD), stop(io, SIGINT, SIGTERM) {}
    asio::signal_set children;
    asio::signal_set stop;
};

namespace {

constexpr std::size_t kMaxPageMessage = 64;  // the page's messages are a few bytes each
constexpr auto kProgramsGrace = 600ms;       // the programs' own ending after power off
constexpr auto kKilledGrace = 300ms;         // then what is left, killed
constexpr std::uint8_t kEndMessage = 'E';    // the session is over: the launcher ended
constexpr auto kIdleTimeout = 60s;           // a ping after half of it, closed after all of it
constexpr std::size_t kMostSoundBlocks = 10; // 200 ms waiting to go out; older sound is dropped

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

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

std::string_view path_of(std::string_view target) {
    return target.substr(0, target.find('?'));
}

} // namespace

// A session with its socket.
class Live : public std::enable_shared_from_this<Live> {
  public:
    Live(Server& server, websocket::stream<beast::tcp_stream> ws, std::unique_ptr<Session> session, int number)
        : server_(server), ws_(std::move(ws)), session_(std::move(session)), number_(number),
          wake_(ws_.get_executor()) {}

    awaitable<void> run() {
        auto self = shared_from_this();
        std::weak_ptr<Live> weak = self;
        auto executor = ws_.get_executor();
        watcher_.emplace(session_->machine(), [weak, executor] {
            asio::post(executor, [weak] {
                if (auto live = weak.lock()) live->poke();
            });
        });
        server_.watch_launcher(session_->leader(), weak);
        asio::co_spawn(
            executor, [self]() -> awaitable<void> { co_await self->write_loop(); }, asio::detached);
        co_await read_loop();
        closed_ = true;
        poke();
        co_await end();
    }

    // The server stops: the session's programs end now and its directory goes.
    void abandon() {
        speaker_.reset();
        if (watcher_) watcher_->stop();
        session_->power_off();
        session_->kill_processes();
        session_->remove_dir();
    }

    bool processes_gone() const { return session_->processes_gone(); }

    // The launcher has ended: the session is over.
    void launcher_ended(int status) {
        launcher_status_ = status;
        launcher_done_ = true;
        poke();
    }

  private:
    void poke() {
        poked_ = true;
        wake_.cancel();
    }

    // The page plays the sound: the card is played for it, and its blocks go out before frames.
    void play_sound(bool on) {
        if (!on) {
            speaker_.reset();
            sound_.clear();
            return;
        }
        if (speaker_) return;
        std::weak_ptr<Live> weak = shared_from_this();
        auto executor = ws_.get_executor();
        speaker_ = std::make_unique<WebSpeaker>(session_->machine(), [weak, executor](std::vector<std::uint8_t> block) {
            asio::post(executor, [weak, block = std::move(block)]() mutable {
                if (auto live = weak.lock()) live->queue_sound(std::move(block));
            });
        });
    }

    void queue_sound(std::vector<std::uint8_t> block) {
        if (!speaker_ || closed_) return;
        sound_.push_back(std::move(block));
        while (sound_.size() > kMostSoundBlocks)
            sound_.pop_front();
        poke();
    }

    awaitable<void> read_loop() {
        beast::flat_buffer buffer;
        for (;;) {
            beast::error_code ec;
            co_await ws_.async_read(buffer, asio::redirect_error(use_awaitable, ec));
            if (ec) {
                ended_by_ = ec == websocket::error::closed ? "closed by the page" : "connection lost";
                if (launcher_done_) ended_by_ = "the launcher ended";
                co_return;
            }
            const auto data = buffer.cdata();
            auto message = parse_message({static_cast<const std::uint8_t*>(data.data()), data.size()});
            buffer.consume(buffer.size());
            if (!message) {
                ended_by_ = "a malformed message";
                beast::error_code ignored;
                co_await ws_.async_close(websocket::close_code::policy_error,
                                         asio::redirect_error(use_awaitable, ignored));
                co_return;
            }
            if (message->kind == PageMessage::Kind::Drawn) {
                can_send_ = true;
            } else if (message->kind == PageMessage::Kind::Sound) {
                play_sound(message->sound_on);
            } else {
                apply(session_->machine(), *message);
            }
            poke();
        }
    }

    awaitable<void> write_loop() {
        auto self = shared_from_this();
        while (!closed_) {
            if (launcher_done_) {
                const std::uint8_t end_message[] = {kEndMessage};
                beast::error_code ec;
                co_await ws_.async_write(asio::buffer(end_message), asio::redirect_error(use_awaitable, ec));
                if (!ec)
                    co_await ws_.async_close(websocket::close_code::normal, asio::redirect_error(use_awaitable, ec));
                co_return;
            }
            if (!sound_.empty()) {
                std::vector<std::uint8_t> block = std::move(sound_.front());
                sound_.pop_front();
                beast::error_code ec;
                co_await ws_.async_write(asio::buffer(block), asio::redirect_error(use_awaitable, ec));
                if (ec) co_return;
                continue;
            }
            if (can_send_) {
                std::vector<std::uint8_t> frame = encoder_.encode(session_->machine());
                if (!frame.empty()) {
                    can_send_ = false;
                    beast::error_code ec;
                    co_await ws_.async_write(asio::buffer(frame), asio::redirect_error(use_awaitable, ec));
                    if (ec) co_return;
                    continue;
                }
                watcher_->arm(encoder_.generation());
            }
            if (poked_) {
                poked_ = false;
                continue;
            }
            wake_.expires_at(asio::steady_timer::time_point::max());
            beast::error_code ec;
            co_await wake_.async_wait(asio::redirect_error(use_awaitable, ec));
            poked_ = false;
        }
    }

    // The machine off, every program ended, the directory removed: within a second.
    awaitable<void> end() {
        const auto started = Clock::now();
        speaker_.reset();
        watcher_->stop();
        session_->power_off();
        asio::steady_timer timer(ws_.get_executor());
        auto wait_gone = [&](auto limit) -> awaitable<bool> {
            const auto until = Clock::now() + limit;
            while (!session_->processes_gone() && Clock::now() < until) {
                timer.expires_after(5ms);
                co_await timer.async_wait(use_awaitable);
            }
            co_return session_->processes_gone();
        };
        bool gone = co_await wait_gone(kProgramsGrace);
        const bool killed = !gone;
        if (killed) {
            session_->kill_processes();
            gone = co_await wait_gone(kKilledGrace);
        }
        server_.forget_launcher(session_->leader());
        const bool removed = session_->remove_dir();
        std::fprintf(stderr, "zelvane-web: session %d ended after %.1f s (%s); programs %s, directory %s, in %.0f ms\n",
                     number_, seconds_since(born_), ended_by_.c_str(),
                     gone ? (killed ? "killed" : "ended") : "NOT ended", removed ? "removed" : "NOT removed",
                     seconds_since(started) * 1000);
    }

    Server& server_;
    websocket::stream<beast::tcp_stream> ws_;
    std::unique_ptr<Session> session_;
    int number_;
    Clock::time_point born_ = Clock::now();
    asio::steady_timer wake_;
    std::optional<VideoWatcher> watcher_;
    std::unique_ptr<WebSpeaker> speaker_;
    std::deque<std::vector<std::uint8_t>> sound_;
    FrameEncoder encoder_;
    bool can_send_ = true, poked_ = false, closed_ = false, launcher_done_ = false;
    int launcher_status_ = 0;
    std::string ended_by_ = "closed by the page";
};

namespace {

http::response<http::string_body> answer(const http::request<http::empty_body>& request, Server& server) {
    http::response<http::string_body> response;
    response.version(request.version());
    response.keep_alive(request.keep_alive());
    response.set(http::field::server, "zelvane-web");
    response.set(http::field::cache_control, "no-cache");
    response.set("X-Content-Type-Options", "nosniff");
    const std::string_view path = path_of(std::string_view(request.target().data(), request.target().size()));
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
        response.result(http::status::method_not_allowed);
        response.set(http::field::allow, "GET, HEAD");
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        response.body() = "only GET and HEAD\n";
    } else if (path == "/healthz") {
        response.result(http::status::ok);
        response.set(http::field::content_type, "application/json");
        response.body() = "{\"alive\":true,\"sessions\":" + std::to_string(server.sessions_open()) + "}\n";
    } else if (const PageFile* file = find_page_file(path)) {
        response.result(http::status::ok);
        response.set(http::field::content_type, std::string(file->type));
        response.body() = std::string(file->body);
    } else {
        response.result(http::status::not_found);
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        response.body() = "not found\n";
    }
    response.prepare_payload();
    if (request.method() == http::verb::head) response.body().clear();
    return response;
}

awaitable<void> start_session(Server& server, beast::tcp_stream stream, http::request<http::empty_body> request) {
    websocket::stream<beast::tcp_stream> ws(std::move(stream));
    websocket::permessage_deflate deflate;
    deflate.server_enable = true;
    deflate.compLevel = 6;
    ws.set_option(deflate);
    // A page that draws nothing new sends nothing: pings (answered by the browser itself) keep
    // the socket of a still screen open and find a vanished browser within a minute.
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.idle_timeout = kIdleTimeout;
    timeouts.keep_alive_pings = true;
    ws.set_option(timeouts);
    ws.read_message_max(kMaxPageMessage);
    ws.binary(true);
    beast::error_code ec;
    co_await ws.async_accept(request, asio::redirect_error(use_awaitable, ec));
    if (ec) co_return;
    const std::string_view target(request.target().data(), request.target().size());
    std::string error;
    auto session = Session::start(server.place(), launcher_arguments(target), &error);
    if (!session) {
        std::fprintf(stderr, "zelvane-web: no session: %s\n", error.c_str());
        co_await ws.async_close(websocket::close_code::try_again_later, asio::redirect_error(use_awaitable, ec));
        co_return;
    }
    const int number = server.next_session_number();
    std::fprintf(stderr, "zelvane-web: session %d started in %s (launcher %d)\n", number, session->dir().c_str(),
                 static_cast<int>(session->leader()));
    auto live = std::make_shared<Live>(server, std::move(ws), std::move(session), number);
    co_await live->run();
}

awaitable<void> serve(Server& server, tcp::socket socket) {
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
        if (websocket::is_upgrade(request) && path_of(target) == "/ws") {
            stream.expires_never();
            co_await start_session(server, std::move(stream), std::move(request));
            co_return;
        }
        auto response = answer(request, server);
        co_await http::async_write(stream, response, asio::redirect_error(use_awaitable, ec));
        if (ec || !response.keep_alive()) break;
    }
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

awaitable<void> accept_loop(Server& server, tcp::acceptor& acceptor) {
    for (;;) {
        beast::error_code ec;
        tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(use_awaitable, ec));
        if (ec) {
            if (ec == asio::error::operation_aborted) co_return;
            continue;
        }
        asio::co_spawn(acceptor.get_executor(), serve(server, std::move(socket)), asio::detached);
    }
}

} // namespace

Server::Server(asio::io_context& io, ServerOptions options) : io_(io), options_(std::move(options)), acceptor_(io) {
    const tcp::endpoint endpoint(asio::ip::make_address(options_.address), options_.port);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
}

Server::~Server() = default;

tcp::endpoint Server::endpoint() const {
    return acceptor_.local_endpoint();
}

void Server::start() {
    signals_ = std::make_unique<ServerSignals>(io_);
    reap();
    signals_->stop.async_wait([this](const beast::error_code& ec, int) {
        if (!ec) end_all();
    });
    asio::co_spawn(io_, accept_loop(*this, acceptor_), asio::detached);
}

void Server::watch_launcher(pid_t pid, std::weak_ptr<Live> live) {
    launchers_[pid] = std::move(live);
}

void Server::forget_launcher(pid_t pid) {
    launchers_.erase(pid);
}

void Server::reap() {
    // Every process of every session is ours to reap (the server is their subreaper).
    reap_children([this](pid_t pid, int status) {
        auto it = launchers_.find(pid);
        if (it == launchers_.end()) return;
        if (auto live = it->second.lock()) live->launcher_ended(status);
    });
    signals_->children.async_wait([this](const beast::error_code& ec, int) {
        if (!ec) reap();
    });
}

void Server::end_all() {
    std::fprintf(stderr, "zelvane-web: stopping: every session ends\n");
    acceptor_.close();
    std::vector<std::shared_ptr<Live>> lives;
    for (auto& [pid, weak] : launchers_)
        if (auto live = weak.lock()) lives.push_back(live);
    for (auto& live : lives)
        live->abandon();
    // Reaped before we go, so that nothing of a session outlives the server even as a zombie.
    const auto until = Clock::now() + 1s;
    while (Clock::now() < until) {
        reap_children([](pid_t, int) {});
        if (std::all_of(lives.begin(), lives.end(), [](auto& live) { return live->processes_gone(); })) break;
        std::this_thread::sleep_for(2ms);
    }
    io_.stop();
}

bool parse_listen(const std::string& text, std::string& address, unsigned short& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 >= text.size()) return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) return false;
    const std::string digits = text.substr(colon + 1);
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long value = std::stoul(digits);
    if (value > 65535) return false;
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    if (ec) return false;
    address = host;
    port = static_cast<unsigned short>(value);
    return true;
}

} // namespace zelvane::web
