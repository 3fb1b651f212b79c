// zelvane-web's server: HTTP for the page's files, a WebSocket per session.  One thread runs
// every connection; each session's watcher thread only wakes it.
#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "session.h"

namespace zelvane::web {

struct ServerOptions {
    std::string address = "127.0.0.1";
    unsigned short port = 8080;
    SessionPlace place;
};

class Live;

class Server {
  public:
    // Binds the listening socket; throws boost::system::system_error when it cannot.
    Server(boost::asio::io_context& io, ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    boost::asio::ip::tcp::endpoint endpoint() const;
    // Starts accepting, reaping and answering SIGINT and SIGTERM (every session ends, then the
    // io_context stops).
    void start();

    // For the sessions: their place, the launchers they wait for, their numbers.
    const SessionPlace& place() const { return options_.place; }
    void watch_launcher(pid_t pid, std::weak_ptr<Live> live);
    void forget_launcher(pid_t pid);
    int next_session_number() { return ++sessions_started_; }
    int sessions_open() const { return static_cast<int>(launchers_.size()); }

  private:
    void reap();
    void end_all();

    boost::asio::io_context& io_;
    ServerOptions options_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::unique_ptr<struct ServerSignals> signals_;
    std::map<pid_t, std::weak_ptr<Live>> launchers_;
    int sessions_started_ = 0;
};

// "ADDR:PORT" ("[::1]:8080" for IPv6) into its parts; false when it is not that.
bool parse_listen(const std::string& text, std::string& address, unsigned short& port);

} // namespace zelvane::web
