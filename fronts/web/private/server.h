// zelvane-web's server: HTTP for the page's files, a WebSocket per session.  The server's own
// thread holds the door (every plain request and the teacher's desk), reaps, measures, drains
// and answers signals; each session, once let in, lives on one of the network threads.  What a
// session asks of the server from there (its launcher known or forgotten, its seat, its counts,
// its last results) is behind the server's lock; what the server asks of a session it hands over
// to the session's thread.
#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <filesystem>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "arrivals.h"
#include "hosts.h"
#include "metrics.h"
#include "net_threads.h"
#include "room.h"
#include "session.h"
#include "teacher_desk.h"

namespace boost::asio::ssl {
class context;
} // namespace boost::asio::ssl

namespace zelvane::web {

struct ServerOptions {
    std::string address = "127.0.0.1";
    unsigned short port = 8080;
    SessionPlace place;
    int seats = 0;                            // 0: fitted to the machine
    std::chrono::seconds idle_limit{30 * 60}; // no input for this long ends a session
    std::string name;                         // this server among others behind a balancer
    std::chrono::seconds hold{60};            // a session whose connection dropped waits this long
    int net_threads = 0;                      // 0: one per core
    HostNames hosts;                          // the names pages may reach us by
    std::size_t descriptors = 1024;           // the open files the server may hold
    std::string teacher_key;                  // the key to /teacher
    bool names_required = false;              // a learner without a name is not let in
    std::string admin_address;                // /status and /metrics here, when given, not on the learners' port
    unsigned short admin_port = 0;
    class ResultsKeeper* results = nullptr;         // the results store's writer, when results are kept
    std::chrono::seconds drain{600};                // after SIGTERM the running sessions go on this long
    std::shared_ptr<boost::asio::ssl::context> tls; // the learners' port speaks HTTPS with it, when set
};

class Live;

class Server {
  public:
    // Binds the listening socket; throws boost::system::system_error when it cannot.
    // The sessions are served on `nets`, which outlives the server and `io`.
    Server(boost::asio::io_context& io, NetThreads& nets, ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    boost::asio::ip::tcp::endpoint endpoint() const;
    // The administrators' port (status, metrics), when one was asked for.
    std::optional<boost::asio::ip::tcp::endpoint> admin_endpoint() const;
    bool has_admin_port() const { return admin_acceptor_ != nullptr; }
    TeacherDesk& desk() { return *desk_; }
    bool names_required() const { return options_.names_required; }
    // Every session now, as the teacher sees it.
    std::vector<std::shared_ptr<Seat>> seats_now() const;
    // A session's last look before it goes: its results are kept.
    void seat_ending(Seat& seat);
    // Starts accepting, reaping and answering SIGINT (every session ends, then the io_context
    // stops) and SIGTERM (the room drains first; see drain.cpp).
    void start();

    // For the sessions: their place, the launchers they wait for, their numbers.
    const SessionPlace& place() const { return options_.place; }
    void watch_launcher(pid_t pid, std::weak_ptr<Live> live);
    void forget_launcher(pid_t pid);
    int next_session_number() { return ++sessions_started_; }
    int sessions_open() const;
    // A seat is held from the moment a new page is let in until its session is open or failed:
    // pages that come at once are counted before any of their sessions has started.
    void hold_seat() { ++seats_held_; }
    void free_seat() { --seats_held_; }
    NetThreads& nets() { return nets_; }
    // Makes a session's directory and machine and starts its launcher on a thread of its own,
    // so that pages arriving together start together and the server goes on serving.
    boost::asio::awaitable<std::unique_ptr<Session>> open_session(std::vector<std::string> arguments,
                                                                  std::string& error);
    boost::asio::any_io_executor executor() { return io_.get_executor(); }
    std::chrono::seconds idle_limit() const { return options_.idle_limit; }
    std::chrono::seconds hold() const { return options_.hold; }
    const std::string& name() const { return options_.name; }
    const HostNames& hosts() const { return options_.hosts; }
    const std::shared_ptr<boost::asio::ssl::context>& tls() const { return options_.tls; }
    // The connections that are not a session yet, capped.
    Arrivals& arrivals() { return *arrivals_; }
    // Shared with the connections, whose coroutines may outlive the server when it stops.
    std::shared_ptr<Arrivals> shared_arrivals() { return arrivals_; }
    int seats() const { return options_.seats; }
    // A draining server takes nobody new: to a balancer and a new page it is full.
    bool full() const { return draining_ || sessions_open() + seats_held_ >= options_.seats; }
    bool draining() const { return draining_; }
    // What /metrics counts: bytes sent to pages, screens looked at, sessions ended by how, pages
    // refused.  From any thread.
    void count_sent(std::size_t bytes) { bytes_sent_.fetch_add(bytes, std::memory_order_relaxed); }
    void count_look() { screen_looks_.fetch_add(1, std::memory_order_relaxed); }
    void count_ended(const std::string& how);
    void count_refused();
    RoomCounters counters() const;
    // The session with this token, if it is still here.
    std::shared_ptr<Live> find_session(const std::string& token) const;
    // The sessions open now, each with its launcher's process.
    std::vector<std::pair<pid_t, std::shared_ptr<Live>>> lives() const;
    // The room now; memory only when asked for (it reads every process's memory summary).
    RoomFigures figures(bool with_memory) const;

  private:
    void reap();
    void end_all();
    // The drain (drain.cpp): SIGINT, or SIGTERM without a drain time or a second time, ends
    // every session at once; a first SIGTERM drains.
    void wait_stop_signal();
    void begin_drain();
    void drain_tick();
    void end_when_empty();
    // Once a second: each session's CPU time and processes; one over its share is paused for
    // the rest of the second, one with too many processes ends.
    void measure();
    // Each seat's results looked at.
    void keep_results();
    Classroom classroom();

    boost::asio::io_context& io_;
    NetThreads& nets_;
    ServerOptions options_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::shared_ptr<Arrivals> arrivals_;
    std::unique_ptr<boost::asio::ip::tcp::acceptor> admin_acceptor_;
    std::unique_ptr<TeacherDesk> desk_;
    std::unique_ptr<struct ServerSignals> signals_;
    // over launchers_, counters_ and the results keeper, which the sessions' threads reach too
    mutable std::mutex mutex_;
    std::map<pid_t, std::weak_ptr<Live>> launchers_;
    std::atomic<int> sessions_started_{0};
    std::atomic<int> seats_held_{0};
    std::atomic<std::uint64_t> bytes_sent_{0}, screen_looks_{0};
    boost::asio::thread_pool starters_{2};
    boost::asio::steady_timer measure_timer_;
    std::map<pid_t, double> cpu_seen_; // each session's CPU seconds at the last measure
    double cpu_percent_ = 0;           // every session's, over the last second
    std::chrono::steady_clock::time_point measured_at_ = std::chrono::steady_clock::now();
    RoomCounters counters_;
    bool draining_ = false, drain_warned_ = false;
    std::chrono::steady_clock::time_point drain_end_{};
    boost::asio::steady_timer drain_timer_;
};

// "ADDR:PORT" ("[::1]:8080" for IPv6) into its parts; false when it is not that.
bool parse_listen(const std::string& text, std::string& address, unsigned short& port);

} // namespace zelvane::web
