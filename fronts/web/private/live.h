// A session and the socket of its page.  The socket may drop and a new one take its place: the
// session waits for its page (a minute unless the server is told otherwise), then ends as a
// closed tab does.  Frames go out when the screen changed and the page has drawn the last one;
// input comes in and reaches the machine at once.  A session lives on one network thread: its
// socket, timers and state are only touched there, and the calls the server makes from its own
// thread (launcher_ended, pause, stop) are handed over to it.
#pragma once
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "beast_names.h"
#include "frames.h"
#include "server.h"
#include "session.h"
#include "speaker.h"
#include "zelvane/screen_watcher.h"

namespace zelvane::web {

class Live : public std::enable_shared_from_this<Live> {
  public:
    using Socket = websocket::stream<beast::tcp_stream>;

    Live(Server& server, std::unique_ptr<Session> session, int number, asio::any_io_executor executor);

    const std::string& token() const { return token_; }
    // The session's network thread.
    const asio::any_io_executor& executor() const { return executor_; }
    // From any thread.
    bool waiting_for_page() const { return waiting_.load(); }

    // Watches the machine and waits for the session's end; the first socket is attached apart.
    awaitable<void> run();

    // A page's socket, new or returning: frames go to it from the whole picture on.
    void attach(std::shared_ptr<Socket> socket);

    // The server stops: the session's programs end now and its directory goes.  Only once the
    // network threads have stopped.
    void abandon();

    bool processes_gone() const { return session_->processes_gone(); }
    pid_t leader() const { return session_->leader(); }

    // From any thread: the launcher has ended, the session is over.
    void launcher_ended(int status);

    // From any thread: the session used more than its share of the CPU, its programs stop for a while.
    void pause(Clock::duration how_long);

    // From any thread: the server found the session over its limits, it ends.
    void stop(const char* why);

  private:
    // Runs f on the session's thread, if the session is still there then.
    template <class F> void hand_over(F f) {
        std::weak_ptr<Live> weak = weak_from_this();
        asio::post(executor_, [weak, f = std::move(f)]() mutable {
            if (auto live = weak.lock()) f(*live);
        });
    }
    void poke();
    // The screen may have changed: the next chance to send looks at it.
    void look();
    void note_page();

    // The page plays the sound: the card is played for it, and its blocks go out before frames.
    void play_sound(bool on);

    void queue_sound(std::vector<std::uint8_t> block);

    bool current(int generation) const { return !over_ && generation == generation_ && socket_; }

    // The socket's end, as the page or the network made it.
    void socket_ended(int generation, const char* why, bool may_return);

    awaitable<void> read_loop(int generation);

    awaitable<void> write_loop(int generation);

    // The machine off, every program ended, the directory removed: within a second.
    awaitable<void> end();

    Server& server_;
    asio::any_io_executor executor_;
    std::unique_ptr<Session> session_;
    int number_;
    std::string token_;
    std::shared_ptr<Socket> socket_;
    int generation_ = 0;
    Clock::time_point born_ = Clock::now(), last_input_ = Clock::now(), dropped_at_ = Clock::now();
    Clock::time_point launcher_done_at_{};
    asio::steady_timer wake_, life_;
    std::optional<fronts::ScreenWatcher> watcher_;
    std::unique_ptr<WebSpeaker> speaker_;
    std::deque<std::vector<std::uint8_t>> sound_;
    FrameEncoder encoder_;
    // can_send_: the page has drawn the last frame; look_: something may have changed since
    bool can_send_ = true, look_ = true, poked_ = false, over_ = false, launcher_done_ = false;
    std::atomic<bool> waiting_{false};            // no page, and not over
    std::optional<Clock::time_point> look_again_; // the look after a frame, for a lapsed hold
    bool token_sent_ = false, paused_ = false;
    int launcher_status_ = 0;
    std::string ended_by_ = "closed by the page";
};

} // namespace zelvane::web
