// The server: its listening socket, its signals, and the sessions it opens on starter threads.
#include "server.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>

#include "door.h"
#include "live.h"
#include "server_signals.h"

namespace zelvane::web {

Server::Server(asio::io_context& io, ServerOptions options)
    : io_(io), options_(std::move(options)), acceptor_(io), measure_timer_(io) {
    if (options_.seats <= 0) options_.seats = default_seats();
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

std::shared_ptr<Live> Server::find_session(const std::string& token) const {
    for (const auto& [pid, weak] : launchers_)
        if (auto live = weak.lock(); live && live->token() == token) return live;
    return nullptr;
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
