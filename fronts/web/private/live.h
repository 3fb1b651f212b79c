// A session and the socket of its page.  The socket may drop and a new one take its place: the
// session waits for its page (a minute unless the server is told otherwise), then ends as a
// closed tab does.  Frames go out when the screen changed and the page has drawn the last one;
// the screen is only looked at when it may have changed (input, the page's "drawn", the machine's
// own word, a page attaching, and once more a moment after each frame), never for a sound block.
// Input comes in and reaches the machine at once.  A session lives on one network thread: its
// socket, timers and state are only touched there; what the server and the teacher's desk ask of
// it from the server's thread is handed over, and what they read of it is kept where any thread
// may read it.
#pragma once
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "beast_names.h"
#include "frames.h"
#include "input_queue.h"
#include "page_stream.h"
#include "server.h"
#include "session.h"
#include "speaker.h"
#include "teacher_desk.h"
#include "zelvane/screen_watcher.h"

namespace zelvane::web {

class Live : public std::enable_shared_from_this<Live>, public Seat {
  public:
    using Socket = websocket::stream<PageStream>;

    // The session lives on `executor`, a network thread's.
    Live(Server& server, std::unique_ptr<Session> session, int number, std::string name,
         asio::any_io_executor executor);

    // What the teacher sees and may do, from any thread.
    int number() const override { return number_; }
    const std::string& learner() const override { return name_; }
    std::chrono::system_clock::time_point since() const override { return born_at_; }
    std::chrono::system_clock::time_point last_input() const override;
    Machine& machine() override { return session_->machine(); }
    bool over() const override { return over_; }
    void end_by_teacher() override;

    // The session's network thread.
    const asio::any_io_executor& executor() const { return executor_; }
    // From any thread.
    std::string token() const;
    bool waiting_for_page() const { return waiting_.load(); }

    // Watches the machine and waits for the session's end; the first socket is attached apart.
    awaitable<void> run();

    // A page's socket, new or returning: frames go to it from the whole picture on.
    void attach(std::shared_ptr<Socket> socket);
    // A page returning with the token: the session gets a new token, told to this page alone,
    // and a page still connected with the old one is told that the lesson went on elsewhere
    // before this one takes its place.
    awaitable<void> take_over(std::shared_ptr<Socket> socket);

    // The server stops: the session's programs end now and its directory goes.  Only once the
    // network threads have stopped.
    void abandon();

    bool processes_gone() const { return session_->processes_gone(); }
    pid_t leader() const { return session_->leader(); }

    // From any thread, as the calls below: the launcher has ended, the session is over.
    void launcher_ended(int status);

    // The session used more than its share of the CPU: its programs stop for a while.
    void pause(Clock::duration how_long);

    // The server found the session over its limits, or its drain time passed: it ends, and its
    // page is told why by the close code when there is one.
    void stop(const char* why, int close_code = 0);

    // The server drains: the page is told how long its lesson has (again when it returns).
    void warn_of_drain(Clock::time_point end);

  private:
    // Runs f on the session's thread, if the session is still there then.
    template <class F> void hand_over(F f) {
        asio::post(executor_, [weak = weak_from_this(), f = std::move(f)]() mutable {
            if (auto live = weak.lock()) f(*live);
        });
    }
    // Whether the session waits for a page, for the door's thread to read.
    void note_page() { waiting_.store(!socket_ && !over_); }
    // Hands the machine what of the learner's input may go now, and looks again while some waits.
    void pump_input();
    void poke();
    // The screen may have changed: the next chance to send looks at it.
    void look();

    // The page plays the sound as it says: the card is played for it (rendered here, or handed on
    // to the page's own chip), and its blocks go out before frames.
    void play_sound(PageSound how);

    void queue_sound(std::vector<std::uint8_t> block);

    bool current(int generation) const { return !over_ && generation == generation_ && socket_; }

    // The socket's end, as the page or the network made it.
    // may_return: the session waits `hold` for its page to come back.
    void socket_ended(int generation, const char* why, bool may_return, Clock::duration hold = {});

    awaitable<void> read_loop(int generation);

    awaitable<void> write_loop(int generation);

    // The machine off, every program ended, the directory removed: within a second.
    awaitable<void> end();

    Server& server_;
    asio::any_io_executor executor_;
    std::unique_ptr<Session> session_;
    int number_;
    std::string name_;
    mutable std::mutex token_mutex_; // the door looks a returning page's token up from its own thread
    std::string token_;
    std::shared_ptr<Socket> socket_;
    int generation_ = 0;
    Clock::time_point born_ = Clock::now(), dropped_at_ = Clock::now();
    std::atomic<Clock::time_point> last_input_{Clock::now()};
    Clock::duration held_for_{}; // how long a page that went may take to come back
    Clock::time_point launcher_done_at_{};
    asio::steady_timer wake_, life_, input_timer_;
    InputQueue input_;
    bool input_timer_set_ = false;
    std::optional<fronts::ScreenWatcher> watcher_;
    std::unique_ptr<WebSpeaker> speaker_;
    std::deque<std::vector<std::uint8_t>> sound_;
    FrameEncoder encoder_;
    // can_send_: the page has drawn the last frame; look_: the screen may have changed since the
    // last look (a sound block going out is no reason to look)
    bool can_send_ = true, look_ = true, poked_ = false, launcher_done_ = false;
    std::atomic<bool> over_{false}, waiting_{false}; // waiting_: no page, and not over
    std::optional<Clock::time_point> look_again_;    // the look after a frame, for a hold that lapses
    bool token_sent_ = false, paused_ = false, drain_notice_due_ = false, pong_due_ = false;
    std::chrono::system_clock::time_point born_at_ = std::chrono::system_clock::now();
    int close_code_ = 0;            // what the page is told when the session ends with its socket
    Clock::time_point drain_end_{}; // set once the server has warned of its drain
    int launcher_status_ = 0;
    std::string ended_by_ = "closed by the page";
};

} // namespace zelvane::web
