// The server: its listening socket, its signals, and the sessions it opens on starter threads.
#include "server.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>

#include "door.h"
#include "live.h"
#include "results_keeper.h"
#include "server_signals.h"

namespace zelvane::web {

// Binds its sockets while being built, so a bad address or a taken port throws before any work
// begins; start() then sets the signals, the accept loops and the measuring going on io_. Sessions
// are opened on starters_, because starting one blocks, and the waiting coroutine gets the result.
// launchers_ ties each launcher's pid to a weak pointer, and the seat list and the token search
// both come from it. The teacher's desk reaches all this through the callbacks made in
// classroom().
Server::Server(asio::io_context& io, ServerOptions options)
    : io_(io), options_(std::move(options)), acceptor_(io),
      // a page over TLS holds three descriptors (its socket and the pair to the door), a plain one one
      arrivals_(std::make_shared<Arrivals>(
          Arrivals::caps_for(options_.tls ? options_.descriptors / kTlsDescriptors : options_.descriptors))),
      measure_timer_(io), drain_timer_(io) {
    // Zero or less means the count is worked out from the machine.
    if (options_.seats <= 0) options_.seats = default_seats();
    const tcp::endpoint endpoint(asio::ip::make_address(options_.address), options_.port);
    acceptor_.open(endpoint.protocol());
    // Lets a restarted server bind while connections of the last one still linger in TIME_WAIT.
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
    // Without an admin address admin_acceptor_ stays null, which start(), end_all() and
    // admin_endpoint() test for.
    if (!options_.admin_address.empty()) {
        const tcp::endpoint admin(asio::ip::make_address(options_.admin_address), options_.admin_port);
        admin_acceptor_ = std::make_unique<tcp::acceptor>(io);
        admin_acceptor_->open(admin.protocol());
        admin_acceptor_->set_option(asio::socket_base::reuse_address(true));
        admin_acceptor_->bind(admin);
        admin_acceptor_->listen();
    }
    desk_ = std::make_unique<TeacherDesk>(options_.teacher_key, classroom());
}

// What the teacher's desk sees of this server: its seats, where their learners are, and the
// results when they are kept.
Classroom Server::classroom() {
    Classroom room;
    room.server = options_.name;
    // Asked anew at each call, not a snapshot. The callbacks hold this and the bare keeper
    // pointer, so both must outlive the desk's use of them.
    room.seats = [this] { return seats_now(); };
    room.progress = [](Seat& seat, SeatRow& row) { read_seat_progress(seat.machine(), row); };
    if (ResultsKeeper* keeper = options_.results) {
        room.database = [keeper] { return keeper->database(); };
        room.shared_class = [keeper](const ClassView& local) { return keeper->shared_class(local); };
        room.results_csv = [keeper] { return keeper->csv(); };
    }
    return room;
}

std::optional<tcp::endpoint> Server::admin_endpoint() const {
    if (!admin_acceptor_) return std::nullopt;
    return admin_acceptor_->local_endpoint();
}

std::vector<std::shared_ptr<Seat>> Server::seats_now() const {
    std::vector<std::shared_ptr<Seat>> seats;
    // A launcher may still be listed after its Live is gone; such entries are skipped. The
    // pointers returned keep the seats alive while the caller walks them.
    for (const auto& [pid, weak] : launchers_)
        if (auto live = weak.lock()) seats.push_back(live);
    return seats;
}

// Catches a result that came since the last round. The seat's machine must still be readable,
// since the keeper reads the progress from it.
void Server::seat_ending(Seat& seat) {
    if (options_.results) options_.results->last_look(seat);
}

Server::~Server() = default;

// Read from the socket, so a port configured as 0 shows as the one the system chose.
tcp::endpoint Server::endpoint() const {
    return acceptor_.local_endpoint();
}

void Server::start() {
    // Must come before reap(), which waits on signals_->children.
    signals_ = std::make_unique<ServerSignals>(io_);
    reap();
    wait_stop_signal();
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
    // The arguments move into the new coroutine, but error and the place go by address: the
    // caller's string and this server must last until it finishes.
    return asio::co_spawn(starters_, start_elsewhere(&options_.place, std::move(arguments), &error), use_awaitable);
}

std::shared_ptr<Live> Server::find_session(const std::string& token) const {
    for (const auto& [pid, weak] : launchers_)
        if (auto live = weak.lock(); live && live->token() == token) return live;
    return nullptr;
}

// "[::1]:8080" splits at the last colon and loses its brackets, giving "::1" and 8080. The host
// must be a numeric address, so "localhost:80" is refused. The outputs are written only on
// success.
bool parse_listen(const std::string& text, std::string& address, unsigned short& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 >= text.size()) return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) return false;
    const std::string digits = text.substr(colon + 1);
    // Five digits at most keep stoul from overflowing; 65536 to 99999 are turned away below.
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
