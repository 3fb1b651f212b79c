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
#include "learner_name.h"
#include "messages.h"
#include "page.h"
#include "results_keeper.h"
#include "room.h"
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
constexpr double kMessagesPerSecond = 400;   // a page's input: pointer moves come once a frame or so
constexpr double kMessageBurst = 800;
constexpr int kSessionGone = 4404;
constexpr int kSessionIdle = 4408;     // the session ended after a long time without input
constexpr auto kPageToldGrace = 500ms; // for the page to hear that its lesson is over
constexpr int kSessionEndedByTeacher = 4410;
constexpr int kNameRefused = 4400;  // a name with control characters, or too long
constexpr int kNameRequired = 4401; // the room lets in named learners only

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

// A session and the socket of its page.  The socket may drop and a new one take its place: the
// session waits for its page (a minute unless the server is told otherwise), then ends as a
// closed tab does.
class Live : public std::enable_shared_from_this<Live>, public Seat {
  public:
    using Socket = websocket::stream<beast::tcp_stream>;

    Live(Server& server, std::unique_ptr<Session> session, int number, std::string name)
        : server_(server), session_(std::move(session)), number_(number), name_(std::move(name)), token_(new_token()),
          wake_(server.executor()), life_(server.executor()) {}

    // What the teacher sees and may do.
    int number() const override { return number_; }
    const std::string& learner() const override { return name_; }
    std::chrono::system_clock::time_point since() const override { return born_at_; }
    std::chrono::system_clock::time_point last_input() const override {
        return std::chrono::system_clock::now() -
               std::chrono::duration_cast<std::chrono::system_clock::duration>(Clock::now() - last_input_);
    }
    Machine& machine() override { return session_->machine(); }
    bool over() const override { return over_; }
    void end_by_teacher() override {
        if (over_) return;
        ended_by_ = "ended by the teacher";
        teacher_ended_ = true;
        over_ = true;
        poke();
    }

    const std::string& token() const { return token_; }
    bool waiting_for_page() const { return !socket_ && !over_; }

    // Watches the machine and waits for the session's end; the first socket is attached apart.
    awaitable<void> run() {
        auto self = shared_from_this();
        std::weak_ptr<Live> weak = self;
        auto executor = server_.executor();
        watcher_.emplace(session_->machine(), [weak, executor] {
            asio::post(executor, [weak] {
                if (auto live = weak.lock()) live->poke();
            });
        });
        server_.watch_launcher(session_->leader(), weak);
        bool idle = false; // ended for want of input, its page still there to be told
        while (!over_) {
            auto deadline = last_input_ + server_.idle_limit();
            if (!socket_) deadline = std::min(deadline, dropped_at_ + server_.hold());
            // the page is told the lesson is over, then the socket goes whether it answered or not
            if (launcher_done_) deadline = std::min(deadline, launcher_done_at_ + kPageToldGrace);
            if (launcher_done_ && (!socket_ || Clock::now() >= deadline)) {
                ended_by_ = "the launcher ended";
                break;
            }
            if (Clock::now() >= deadline) {
                idle = socket_ != nullptr;
                ended_by_ = idle ? "idle" : "the page did not return";
                break;
            }
            life_.expires_at(deadline);
            beast::error_code ec;
            co_await life_.async_wait(asio::redirect_error(use_awaitable, ec));
        }
        over_ = true;
        if (socket_) {
            auto socket = socket_;
            socket_.reset();
            if (idle || teacher_ended_) {
                // the page is told why, so that it says so rather than trying to return
                const int code = idle ? kSessionIdle : kSessionEndedByTeacher;
                asio::co_spawn(
                    server_.executor(),
                    [socket, code]() -> awaitable<void> {
                        beast::error_code ignored;
                        co_await socket->async_close(websocket::close_code(code),
                                                     asio::redirect_error(use_awaitable, ignored));
                        beast::get_lowest_layer(*socket).socket().close(ignored);
                    },
                    asio::detached);
            } else {
                beast::error_code ignored;
                beast::get_lowest_layer(*socket).socket().close(ignored);
            }
        }
        poke();
        co_await end();
    }

    // A page's socket, new or returning: frames go to it from the whole picture on.
    void attach(std::shared_ptr<Socket> socket) {
        if (socket_) {
            beast::error_code ignored;
            beast::get_lowest_layer(*socket_).socket().close(ignored); // the page came back on a new one
        }
        socket_ = std::move(socket);
        const int generation = ++generation_;
        encoder_.reset();
        sound_.clear();
        can_send_ = true;
        token_sent_ = false;
        last_input_ = Clock::now();
        auto self = shared_from_this();
        asio::co_spawn(
            server_.executor(), [self, generation]() -> awaitable<void> { co_await self->write_loop(generation); },
            asio::detached);
        asio::co_spawn(
            server_.executor(), [self, generation]() -> awaitable<void> { co_await self->read_loop(generation); },
            asio::detached);
        poke();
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
    pid_t leader() const { return session_->leader(); }

    // The launcher has ended: the session is over.
    void launcher_ended(int status) {
        launcher_status_ = status;
        launcher_done_ = true;
        launcher_done_at_ = Clock::now();
        poke();
    }

    // The session used more than its share of the CPU: its programs stop for a while.
    void pause(Clock::duration how_long) {
        if (over_ || paused_) return;
        paused_ = true;
        session_->pause_processes();
        auto timer = std::make_shared<asio::steady_timer>(server_.executor(), how_long);
        auto self = shared_from_this();
        timer->async_wait([self, timer](const beast::error_code&) {
            self->paused_ = false;
            self->session_->resume_processes();
        });
    }

    // The server found the session over its limits: it ends.
    void stop(const char* why) {
        if (over_) return;
        ended_by_ = why;
        over_ = true;
        poke();
    }

  private:
    void poke() {
        poked_ = true;
        wake_.cancel();
        life_.cancel();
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
        auto executor = server_.executor();
        speaker_ = std::make_unique<WebSpeaker>(session_->machine(), [weak, executor](std::vector<std::uint8_t> block) {
            asio::post(executor, [weak, block = std::move(block)]() mutable {
                if (auto live = weak.lock()) live->queue_sound(std::move(block));
            });
        });
    }

    void queue_sound(std::vector<std::uint8_t> block) {
        if (!speaker_ || over_ || !socket_) return;
        sound_.push_back(std::move(block));
        while (sound_.size() > kMostSoundBlocks)
            sound_.pop_front();
        poke();
    }

    bool current(int generation) const { return !over_ && generation == generation_ && socket_; }

    // The socket's end, as the page or the network made it.
    void socket_ended(int generation, const char* why, bool may_return) {
        if (generation != generation_ || over_) return;
        socket_.reset();
        if (may_return && !launcher_done_) {
            dropped_at_ = Clock::now();
            std::fprintf(stderr, "zelvane-web: session %d lost its page; kept %d s for it to return\n", number_,
                         static_cast<int>(server_.hold().count()));
        } else {
            ended_by_ = why;
            over_ = true;
        }
        poke();
    }

    awaitable<void> read_loop(int generation) {
        auto self = shared_from_this();
        auto socket = socket_;
        beast::flat_buffer buffer;
        MessageBudget budget(kMessagesPerSecond, kMessageBurst);
        for (;;) {
            beast::error_code ec;
            co_await socket->async_read(buffer, asio::redirect_error(use_awaitable, ec));
            if (generation != generation_) co_return;
            if (ec) {
                if (launcher_done_)
                    socket_ended(generation, "the launcher ended", false);
                else if (ec == websocket::error::closed)
                    socket_ended(generation, "closed by the page", false);
                else if (ec == websocket::error::message_too_big)
                    socket_ended(generation, "a message too big", false);
                else
                    socket_ended(generation, "connection lost", true);
                co_return;
            }
            const auto data = buffer.cdata();
            auto message = parse_message({static_cast<const std::uint8_t*>(data.data()), data.size()});
            buffer.consume(buffer.size());
            const bool flood = !budget.take(Clock::now());
            if (!message || flood) {
                socket_ended(generation, flood ? "a flood of messages" : "a malformed message", false);
                beast::error_code ignored;
                co_await socket->async_close(websocket::close_code::policy_error,
                                             asio::redirect_error(use_awaitable, ignored));
                co_return;
            }
            if (message->kind == PageMessage::Kind::Drawn) {
                can_send_ = true;
            } else if (message->kind == PageMessage::Kind::Sound) {
                play_sound(message->sound_on);
            } else {
                last_input_ = Clock::now();
                apply(session_->machine(), *message);
            }
            poke();
        }
    }

    awaitable<void> write_loop(int generation) {
        auto self = shared_from_this();
        auto socket = socket_;
        while (current(generation)) {
            beast::error_code ec;
            if (!token_sent_) {
                // 'T' and the token the page returns with, then the name of this server
                token_sent_ = true;
                const std::string hello = "T" + token_ + server_.name();
                co_await socket->async_write(asio::buffer(hello), asio::redirect_error(use_awaitable, ec));
                if (ec) co_return;
                continue;
            }
            if (launcher_done_) {
                const std::uint8_t end_message[] = {kEndMessage};
                co_await socket->async_write(asio::buffer(end_message), asio::redirect_error(use_awaitable, ec));
                if (!ec)
                    co_await socket->async_close(websocket::close_code::normal,
                                                 asio::redirect_error(use_awaitable, ec));
                co_return;
            }
            if (!sound_.empty()) {
                std::vector<std::uint8_t> block = std::move(sound_.front());
                sound_.pop_front();
                co_await socket->async_write(asio::buffer(block), asio::redirect_error(use_awaitable, ec));
                if (ec) co_return;
                continue;
            }
            if (can_send_) {
                std::vector<std::uint8_t> frame = encoder_.encode(session_->machine());
                if (!frame.empty()) {
                    can_send_ = false;
                    co_await socket->async_write(asio::buffer(frame), asio::redirect_error(use_awaitable, ec));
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
            co_await wake_.async_wait(asio::redirect_error(use_awaitable, ec));
            poked_ = false;
        }
    }

    // The machine off, every program ended, the directory removed: within a second.
    awaitable<void> end() {
        const auto started = Clock::now();
        server_.seat_ending(*this);
        speaker_.reset();
        sound_.clear();
        watcher_->stop();
        session_->power_off();
        asio::steady_timer timer(server_.executor());
        auto wait_gone = [&](auto limit) -> awaitable<bool> {
            const auto until = Clock::now() + limit;
            while (!session_->processes_gone() && Clock::now() < until) {
                timer.expires_after(5ms);
                co_await timer.async_wait(use_awaitable);
            }
            co_return session_->processes_gone();
        };
        session_->resume_processes();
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
    std::unique_ptr<Session> session_;
    int number_;
    std::string name_;
    std::string token_;
    std::shared_ptr<Socket> socket_;
    int generation_ = 0;
    Clock::time_point born_ = Clock::now(), last_input_ = Clock::now(), dropped_at_ = Clock::now();
    Clock::time_point launcher_done_at_{};
    asio::steady_timer wake_, life_;
    std::optional<VideoWatcher> watcher_;
    std::unique_ptr<WebSpeaker> speaker_;
    std::deque<std::vector<std::uint8_t>> sound_;
    FrameEncoder encoder_;
    bool can_send_ = true, poked_ = false, over_ = false, launcher_done_ = false;
    bool token_sent_ = false, paused_ = false, teacher_ended_ = false;
    std::chrono::system_clock::time_point born_at_ = std::chrono::system_clock::now();
    int launcher_status_ = 0;
    std::string ended_by_ = "closed by the page";
};

namespace {

template <class Body> void common_headers(http::response<Body>& response, unsigned version, bool keep_alive) {
    response.version(version);
    response.keep_alive(keep_alive);
    response.set(http::field::server, "zelvane-web");
    response.set(http::field::cache_control, "no-cache");
    response.set("X-Content-Type-Options", "nosniff");
}

http::response<http::string_body> plain(const http::request<http::empty_body>& request, http::status status,
                                        std::string type, std::string body) {
    http::response<http::string_body> response;
    common_headers(response, request.version(), request.keep_alive());
    response.result(status);
    response.set(http::field::content_type, type);
    response.body() = std::move(body);
    response.prepare_payload();
    return response;
}

// The administrators' answers: on their own port when the server has one, else beside the page.
bool admin_path(std::string_view path) {
    return path == "/status" || path == "/metrics";
}

http::response<http::string_body> answer(const http::request<http::empty_body>& request, Server& server, bool admin) {
    const std::string_view path = path_of(std::string_view(request.target().data(), request.target().size()));
    http::response<http::string_body> response;
    if (TeacherDesk::owns(path) && !admin) return server.desk().answer(request);
    if (admin && !admin_path(path) && path != "/healthz") {
        response = plain(request, http::status::not_found, "text/plain; charset=utf-8", "not found\n");
    } else if (!admin && admin_path(path) && server.has_admin_port()) {
        response = plain(request, http::status::not_found, "text/plain; charset=utf-8", "not found\n");
    } else if (request.method() != http::verb::get && request.method() != http::verb::head) {
        response = plain(request, http::status::method_not_allowed, "text/plain; charset=utf-8", "only GET and HEAD\n");
        response.set(http::field::allow, "GET, HEAD");
    } else if (path == "/healthz") {
        const RoomFigures figures = server.figures(false);
        response = plain(request, figures.in_use < figures.seats ? http::status::ok : http::status::service_unavailable,
                         "application/json", health_json(figures));
    } else if (path == "/status") {
        response = plain(request, http::status::ok, "application/json", status_json(server.figures(true)));
    } else if ((path == "/" || path == "/index.html") && server.full()) {
        response = plain(request, http::status::service_unavailable, "text/html; charset=utf-8", full_page());
        response.set(http::field::retry_after, "15");
    } else if (const PageFile* file = find_page_file(path)) {
        response = plain(request, http::status::ok, std::string(file->type), std::string(file->body));
    } else {
        response = plain(request, http::status::not_found, "text/plain; charset=utf-8", "not found\n");
    }
    if (request.method() == http::verb::head) response.body().clear();
    return response;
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
        co_await refuse(stream, request, http::status::service_unavailable, full_page(), "text/html; charset=utf-8");
        co_return;
    }
    // a new learner's name, checked at the door (a returning page's session has it already)
    const NameOffer name = resume.empty() ? offered_name({protocols.data(), protocols.size()}) : NameOffer{};
    const int name_refusal = name.check != NameCheck::Good                                        ? kNameRefused
                             : name.protocol.empty() && resume.empty() && server.names_required() ? kNameRequired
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
            co_await ws->async_close(websocket::close_code(kSessionGone), asio::redirect_error(use_awaitable, ec));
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
        co_await ws->async_close(websocket::close_code::try_again_later, asio::redirect_error(use_awaitable, ec));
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

} // namespace

Server::Server(asio::io_context& io, ServerOptions options)
    : io_(io), options_(std::move(options)), acceptor_(io), measure_timer_(io) {
    if (options_.seats <= 0) options_.seats = default_seats();
    const tcp::endpoint endpoint(asio::ip::make_address(options_.address), options_.port);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
    if (!options_.admin_address.empty()) {
        const tcp::endpoint admin(asio::ip::make_address(options_.admin_address), options_.admin_port);
        admin_acceptor_ = std::make_unique<tcp::acceptor>(io);
        admin_acceptor_->open(admin.protocol());
        admin_acceptor_->set_option(asio::socket_base::reuse_address(true));
        admin_acceptor_->bind(admin);
        admin_acceptor_->listen();
    }
    Classroom room;
    room.server = options_.name;
    room.seats = [this] { return seats_now(); };
    room.progress = [](Seat& seat, SeatRow& row) { read_seat_progress(seat.machine(), row); };
    if (ResultsKeeper* keeper = options_.results) {
        room.database = [keeper] { return keeper->database(); };
        room.shared_class = [keeper](const ClassView& local) { return keeper->shared_class(local); };
        room.results_csv = [keeper] { return keeper->csv(); };
    }
    desk_ = std::make_unique<TeacherDesk>(options_.teacher_key, std::move(room));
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
    asio::co_spawn(io_, accept_loop(*this, acceptor_, false), asio::detached);
    if (admin_acceptor_) asio::co_spawn(io_, accept_loop(*this, *admin_acceptor_, true), asio::detached);
    measure();
}

namespace {

// On a starter thread.  The launcher's parent is that thread, which lives as long as the server.
awaitable<std::unique_ptr<Session>> start_elsewhere(const SessionPlace* place, std::vector<std::string> arguments,
                                                    std::string* error) {
    co_return Session::start(*place, arguments, error);
}

} // namespace

awaitable<std::unique_ptr<Session>> Server::open_session(std::vector<std::string> arguments, std::string& error) {
    return asio::co_spawn(starters_, start_elsewhere(&options_.place, std::move(arguments), &error), use_awaitable);
}

std::optional<tcp::endpoint> Server::admin_endpoint() const {
    if (!admin_acceptor_) return std::nullopt;
    return admin_acceptor_->local_endpoint();
}

std::vector<std::shared_ptr<Seat>> Server::seats_now() const {
    std::vector<std::shared_ptr<Seat>> seats;
    for (const auto& [pid, weak] : launchers_)
        if (auto live = weak.lock()) seats.push_back(live);
    return seats;
}

void Server::seat_ending(Seat& seat) {
    if (options_.results) options_.results->last_look(seat);
}

std::shared_ptr<Live> Server::find_session(const std::string& token) const {
    for (const auto& [pid, weak] : launchers_)
        if (auto live = weak.lock(); live && live->token() == token) return live;
    return nullptr;
}

RoomFigures Server::figures(bool with_memory) const {
    RoomFigures figures;
    figures.seats = options_.seats;
    figures.in_use = sessions_open();
    figures.started = static_cast<std::uint64_t>(sessions_started_);
    figures.cpu_percent = cpu_percent_;
    std::vector<pid_t> groups;
    for (const auto& [pid, weak] : launchers_) {
        groups.push_back(pid);
        if (auto live = weak.lock(); live && live->waiting_for_page()) figures.waiting++;
    }
    if (with_memory)
        for (const auto& [group, usage] : sample_groups(groups, true))
            figures.memory += usage.memory;
    return figures;
}

void Server::measure() {
    const auto now = Clock::now();
    const double interval = std::chrono::duration<double>(now - measured_at_).count();
    measured_at_ = now;
    std::vector<pid_t> groups;
    for (const auto& [pid, weak] : launchers_)
        groups.push_back(pid);
    const auto usage = sample_groups(groups, false);
    std::map<pid_t, double> seen;
    double used_all = 0;
    for (const auto& [group, use] : usage) {
        auto live = launchers_.at(group).lock();
        const auto before = cpu_seen_.find(group);
        const double used = before == cpu_seen_.end() ? 0 : std::max(0.0, use.cpu_seconds - before->second);
        seen[group] = use.cpu_seconds;
        used_all += used;
        if (!live) continue;
        const SessionLimits& limits = options_.place.limits;
        if (use.processes > limits.processes) {
            live->stop("too many processes");
            continue;
        }
        const double excess = interval > 0 ? used - limits.cpu_share * interval : 0;
        if (excess > 0.05) {
            // paused for what it took beyond its share, at most the next second
            live->pause(
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::min(excess, 1.0))));
        }
    }
    cpu_seen_ = std::move(seen);
    if (options_.results) options_.results->round(seats_now());
    cpu_percent_ = interval > 0 ? used_all / interval * 100 : 0;
    measure_timer_.expires_after(1s);
    measure_timer_.async_wait([this](const beast::error_code& ec) {
        if (!ec) measure();
    });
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
    if (admin_acceptor_) admin_acceptor_->close();
    measure_timer_.cancel();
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
