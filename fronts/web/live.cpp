// A live session: its page's socket read and written, its sound and its end.
#include "live.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <algorithm>
#include <cstdio>

#include "messages.h"
#include "protocol.h"
#include "room.h"

namespace zelvane::web {
namespace {

constexpr auto kProgramsGrace = 600ms; // the programs' own ending after power off
constexpr auto kKilledGrace = 300ms;   // then what is left, killed
// a second waiting to go out (a slow link's stall, as the page's cushion covers); older is dropped
constexpr std::size_t kMostSoundBlocks = 50;
constexpr double kMessagesPerSecond = 400; // a page's input: pointer moves come once a frame or so
constexpr double kMessageBurst = 800;
constexpr auto kPageToldGrace = 500ms; // for the page to hear that its lesson is over
constexpr auto kReloadGrace = 3s;      // for a page closed or reloaded to come back
// A page told why its socket ends: the close frame goes out at once, its answer is waited for
// this long (a page behind a link that died never answers)
constexpr auto kToldWithin = 300ms;
// A program that switches mode holds the picture until it waits, but at most kPictureHoldMs: a
// hold that lapses by time bumps no generation, so the screen is looked at once more after a frame.
constexpr auto kLookAgain = std::chrono::milliseconds(kPictureHoldMs + 50);

// A fault of the page's side of the WebSocket protocol or of its compressed data: the socket was
// sent its close code and is closed; the page broke the rules and does not come back.
bool broke_the_protocol(const beast::error_code& ec) {
    return ec == websocket::condition::protocol_violation ||
           ec.category() == beast::zlib::make_error_code(beast::zlib::error::general).category() ||
           ec == websocket::error::bad_close_payload;
}

// Tells the page why its socket ends, then closes it.
awaitable<void> tell_and_close(std::shared_ptr<Live::Socket> socket, int code) {
    asio::steady_timer limit(co_await asio::this_coro::executor, kToldWithin);
    limit.async_wait([socket](const beast::error_code& ec) {
        beast::error_code ignored;
        if (!ec) beast::get_lowest_layer(*socket).socket().close(ignored);
    });
    beast::error_code ignored;
    co_await socket->async_close(websocket::close_code(code), asio::redirect_error(use_awaitable, ignored));
    limit.cancel();
    beast::get_lowest_layer(*socket).socket().close(ignored);
}

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

} // namespace

Live::Live(Server& server, std::unique_ptr<Session> session, int number, std::string name,
           asio::any_io_executor executor)
    : server_(server), executor_(std::move(executor)), session_(std::move(session)), number_(number),
      name_(std::move(name)), token_(new_token()), wake_(executor_), life_(executor_), input_timer_(executor_) {}

std::chrono::system_clock::time_point Live::last_input() const {
    return std::chrono::system_clock::now() -
           std::chrono::duration_cast<std::chrono::system_clock::duration>(Clock::now() - last_input_.load());
}

std::string Live::token() const {
    std::lock_guard lock(token_mutex_);
    return token_;
}

void Live::end_by_teacher() {
    hand_over([](Live& live) {
        if (live.over_) return;
        live.ended_by_ = "ended by the teacher";
        live.close_code_ = kCloseEndedByTeacher;
        live.over_ = true;
        live.poke();
    });
}

// Watches the machine and waits for the session's end; the first socket is attached apart.
awaitable<void> Live::run() {
    auto self = shared_from_this();
    std::weak_ptr<Live> weak = self;
    auto executor = executor_;
    watcher_.emplace(session_->machine(), [weak, executor] {
        asio::post(executor, [weak] {
            if (auto live = weak.lock()) live->look();
        });
    });
    while (!over_) {
        auto deadline = last_input_.load() + server_.idle_limit();
        if (!socket_) deadline = std::min(deadline, dropped_at_ + held_for_);
        // the page is told the lesson is over, then the socket goes whether it answered or not
        if (launcher_done_) deadline = std::min(deadline, launcher_done_at_ + kPageToldGrace);
        if (launcher_done_ && (!socket_ || Clock::now() >= deadline)) {
            ended_by_ = "the launcher ended";
            break;
        }
        if (Clock::now() >= deadline) {
            // ended for want of input, its page still there to be told
            if (socket_) close_code_ = kCloseSessionIdle;
            ended_by_ = socket_ ? "idle" : "the page did not return";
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
        if (close_code_ != 0) {
            // the page is told why, so that it says so rather than trying to return; before the
            // session's end goes on, since the server's thread may stop this one once the last
            // session of a drain is gone
            co_await tell_and_close(socket, close_code_);
        } else {
            beast::error_code ignored;
            beast::get_lowest_layer(*socket).socket().close(ignored);
        }
    }
    poke();
    co_await end();
}

// A page's socket, new or returning: frames go to it from the whole picture on.
void Live::attach(std::shared_ptr<Socket> socket) {
    if (socket_) {
        beast::error_code ignored;
        beast::get_lowest_layer(*socket_).socket().close(ignored); // the page came back on a new one
    }
    socket_ = std::move(socket);
    const int generation = ++generation_;
    encoder_.reset();
    sound_.clear();
    if (speaker_) speaker_->restate(); // a chip on the page missed what was queued for the last socket
    can_send_ = look_ = true;
    token_sent_ = false;
    drain_notice_due_ = drain_end_ != Clock::time_point{};
    last_input_ = Clock::now();
    auto self = shared_from_this();
    asio::co_spawn(
        executor_, [self, generation]() -> awaitable<void> { co_await self->write_loop(generation); }, asio::detached);
    asio::co_spawn(
        executor_, [self, generation]() -> awaitable<void> { co_await self->read_loop(generation); }, asio::detached);
    poke();
}

awaitable<void> Live::take_over(std::shared_ptr<Socket> socket) {
    auto self = shared_from_this();
    {
        std::lock_guard lock(token_mutex_);
        token_ = new_token();
    }
    if (auto first = std::exchange(socket_, nullptr)) {
        ++generation_; // the first page's loops stop here
        // while the first page is told, the session counts as waiting for the page that is here
        dropped_at_ = Clock::now();
        held_for_ = server_.hold();
        note_page();
        co_await tell_and_close(first, kCloseElsewhere);
        std::fprintf(stderr, "zelvane-web: session %d went on in another page\n", number_);
    }
    if (over_) {
        beast::error_code ignored;
        co_await socket->async_close(websocket::close_code(kCloseSessionGone),
                                     asio::redirect_error(use_awaitable, ignored));
        co_return;
    }
    attach(std::move(socket));
}

// The server stops: the session's programs end now and its directory goes.
void Live::abandon() {
    speaker_.reset();
    if (watcher_) watcher_->stop();
    session_->power_off();
    session_->kill_processes();
    session_->remove_dir();
}

// The launcher has ended: the session is over.
void Live::launcher_ended(int status) {
    hand_over([status](Live& live) {
        live.launcher_status_ = status;
        live.launcher_done_ = true;
        live.launcher_done_at_ = Clock::now();
        live.poke();
    });
}

// The session used more than its share of the CPU: its programs stop for a while.
void Live::pause(Clock::duration how_long) {
    hand_over([how_long](Live& live) {
        if (live.over_ || live.paused_) return;
        live.paused_ = true;
        live.session_->pause_processes();
        auto timer = std::make_shared<asio::steady_timer>(live.executor_, how_long);
        timer->async_wait([self = live.shared_from_this(), timer](const beast::error_code&) {
            self->paused_ = false;
            self->session_->resume_processes();
        });
    });
}

// The server found the session over its limits, or its drain time passed: it ends.
void Live::stop(const char* why, int close_code) {
    hand_over([why, close_code](Live& live) {
        if (live.over_) return;
        live.ended_by_ = why;
        live.close_code_ = close_code;
        live.over_ = true;
        live.poke();
    });
}

void Live::pump_input() {
    if (over_) return;
    const std::size_t waiting = input_.size();
    const auto next = input_.pump(session_->machine(), Clock::now());
    if (input_.size() < waiting) look(); // the pointer, at least, may have moved
    if (!next || input_timer_set_) return;
    input_timer_set_ = true;
    input_timer_.expires_at(*next);
    input_timer_.async_wait([self = shared_from_this()](const beast::error_code&) {
        self->input_timer_set_ = false;
        self->pump_input();
    });
}

void Live::warn_of_drain(Clock::time_point end) {
    hand_over([end](Live& live) {
        live.drain_end_ = end;
        live.drain_notice_due_ = true;
        live.poke();
    });
}

void Live::poke() {
    note_page();
    poked_ = true;
    wake_.cancel();
    life_.cancel();
}

void Live::look() {
    look_ = true;
    poke();
}

// The page plays the sound as it says: the card is played for it, and its blocks go out before
// frames.  A page that runs the chip and says so again (it came back on a new socket) is given
// the chip's whole state, as blocks may have been lost on the way.
void Live::play_sound(PageSound how) {
    if (speaker_ && speaker_->how() == how) {
        speaker_->restate();
        return;
    }
    speaker_.reset();
    sound_.clear();
    if (how == PageSound::Off) return;
    std::weak_ptr<Live> weak = shared_from_this();
    auto executor = executor_;
    speaker_ =
        std::make_unique<WebSpeaker>(session_->machine(), how, [weak, executor](std::vector<std::uint8_t> block) {
            asio::post(executor, [weak, block = std::move(block)]() mutable {
                if (auto live = weak.lock()) live->queue_sound(std::move(block));
            });
        });
}

void Live::queue_sound(std::vector<std::uint8_t> block) {
    if (!speaker_ || over_ || !socket_) return;
    sound_.push_back(std::move(block));
    if (sound_.size() > kMostSoundBlocks) {
        // the page's chip cannot skip a block's writes: it is given the whole state again instead
        if (speaker_->how() == PageSound::Chip) {
            sound_.clear();
            speaker_->restate();
        }
        while (sound_.size() > kMostSoundBlocks)
            sound_.pop_front();
    }
    // only the writer has something to do: the session's deadlines are as they were
    poked_ = true;
    wake_.cancel();
}

// The socket's end, as the page or the network made it.
void Live::socket_ended(int generation, const char* why, bool may_return, Clock::duration hold) {
    if (generation != generation_ || over_) return;
    socket_.reset();
    if (may_return && !launcher_done_) {
        dropped_at_ = Clock::now();
        held_for_ = hold;
        std::fprintf(stderr, "zelvane-web: session %d lost its page (%s); kept %lld ms for it to return\n", number_,
                     why, static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(hold).count()));
    } else {
        ended_by_ = why;
        over_ = true;
    }
    poke();
}

awaitable<void> Live::read_loop(int generation) {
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
            else if (socket->reason().code == kClosePageLeft)
                socket_ended(generation, "closed or reloaded", true, kReloadGrace); // a reload returns at once
            else if (socket->reason().code == kClosePageReturns)
                // its close frame may come long after the page has given up on the link (sent
                // again once a dead link returns), and the page comes back as from a drop
                socket_ended(generation, "its link went silent", true, server_.hold());
            else if (ec == websocket::error::closed || socket->reason().code != websocket::close_code::none)
                socket_ended(generation, "closed by the page", false); // however the connection fell after
            else if (ec == websocket::error::message_too_big)
                socket_ended(generation, "a message too big", false);
            else if (broke_the_protocol(ec))
                socket_ended(generation, "a protocol error", false);
            else
                socket_ended(generation, "connection lost", true, server_.hold());
            co_return;
        }
        const auto data = buffer.cdata();
        auto message = parse_message({static_cast<const std::uint8_t*>(data.data()), data.size()});
        buffer.consume(buffer.size());
        const bool flood = !budget.take(Clock::now());
        if (!message || flood) {
            socket_ended(generation, flood ? "a flood of messages" : "a malformed message", false);
            beast::error_code ignored;
            co_await socket->async_close(websocket::close_code(kClosePolicy),
                                         asio::redirect_error(use_awaitable, ignored));
            co_return;
        }
        if (message->kind == PageMessage::Kind::Drawn) {
            can_send_ = look_ = true;
        } else if (message->kind == PageMessage::Kind::Sound) {
            play_sound(message->sound);
        } else if (message->kind == PageMessage::Kind::Ping) {
            pong_due_ = true;
        } else {
            last_input_ = Clock::now();
            input_.push(*message);
            pump_input();
        }
        poke();
    }
}

awaitable<void> Live::write_loop(int generation) {
    auto self = shared_from_this();
    auto socket = socket_;
    while (current(generation)) {
        beast::error_code ec;
        if (!token_sent_) {
            // the token the page returns with, then the name of this server
            token_sent_ = true;
            const std::string hello = char(kTokenMessage) + token_ + server_.name();
            co_await socket->async_write(asio::buffer(hello), asio::redirect_error(use_awaitable, ec));
            if (ec) co_return;
            server_.count_sent(hello.size());
            continue;
        }
        if (drain_notice_due_) {
            drain_notice_due_ = false;
            const auto left = std::chrono::duration_cast<std::chrono::seconds>(drain_end_ - Clock::now()).count();
            const std::string notice = char(kDrainMessage) + std::to_string(std::max<long long>(0, left));
            co_await socket->async_write(asio::buffer(notice), asio::redirect_error(use_awaitable, ec));
            if (ec) co_return;
            server_.count_sent(notice.size());
            continue;
        }
        if (launcher_done_) {
            const std::uint8_t end_message[] = {kEndMessage};
            co_await socket->async_write(asio::buffer(end_message), asio::redirect_error(use_awaitable, ec));
            if (!ec)
                co_await socket->async_close(websocket::close_code(kCloseNormal),
                                             asio::redirect_error(use_awaitable, ec));
            co_return;
        }
        if (pong_due_) {
            pong_due_ = false;
            const std::uint8_t pong[] = {kPongMessage};
            co_await socket->async_write(asio::buffer(pong), asio::redirect_error(use_awaitable, ec));
            if (ec) co_return;
            continue;
        }
        if (!sound_.empty()) {
            std::vector<std::uint8_t> block = std::move(sound_.front());
            sound_.pop_front();
            co_await socket->async_write(asio::buffer(block), asio::redirect_error(use_awaitable, ec));
            if (ec) co_return;
            server_.count_sent(block.size());
            continue;
        }
        if (look_again_ && Clock::now() >= *look_again_) {
            look_again_.reset();
            look_ = true;
        }
        // the screen is only captured when it may have changed, never because a sound block went out
        if (can_send_ && look_) {
            look_ = false;
            server_.count_look();
            std::vector<std::uint8_t> frame = encoder_.encode(session_->machine());
            if (!frame.empty()) {
                can_send_ = false;
                look_again_ = Clock::now() + kLookAgain;
                co_await socket->async_write(asio::buffer(frame), asio::redirect_error(use_awaitable, ec));
                if (ec) co_return;
                server_.count_sent(frame.size());
                continue;
            }
            watcher_->arm(encoder_.generation());
        }
        if (poked_) {
            poked_ = false;
            continue;
        }
        wake_.expires_at(look_again_ ? *look_again_ : asio::steady_timer::time_point::max());
        co_await wake_.async_wait(asio::redirect_error(use_awaitable, ec));
        poked_ = false;
    }
}

// The machine off, every program ended, the directory removed: within a second.
awaitable<void> Live::end() {
    const auto started = Clock::now();
    server_.seat_ending(*this);
    speaker_.reset();
    sound_.clear();
    watcher_->stop();
    session_->power_off();
    asio::steady_timer timer(executor_);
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
    server_.count_ended(ended_by_);
    server_.forget_launcher(session_->leader());
    const bool removed = session_->remove_dir();
    std::fprintf(stderr, "zelvane-web: session %d ended after %.1f s (%s); programs %s, directory %s, in %.0f ms\n",
                 number_, seconds_since(born_), ended_by_.c_str(), gone ? (killed ? "killed" : "ended") : "NOT ended",
                 removed ? "removed" : "NOT removed", seconds_since(started) * 1000);
}

} // namespace zelvane::web
