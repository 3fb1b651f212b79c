// SIGTERM drains the room, as a rolling update or a node's drain asks: the server says at once
// that it is not ready and lets nobody new in (a balancer sends new learners elsewhere; a
// returning page still finds its session), the running lessons go on until they end or the
// drain time passes, their pages told a minute before the end, and the server ends with its
// last session.  A second SIGTERM, or SIGINT (Ctrl+C in a terminal), ends every session at once.
#include <boost/asio/post.hpp>
#include <cstdio>
#include <memory>
#include <vector>

#include "live.h"
#include "protocol.h"
#include "server.h"
#include "server_signals.h"

namespace zelvane::web {
namespace {

constexpr auto kDrainWarning = std::chrono::seconds(60); // the pages are told this long before the end

} // namespace

void Server::wait_stop_signal() {
    signals_->stop.async_wait([this](const beast::error_code& ec, int signal) {
        if (ec) return;
        if (signal == SIGTERM && !draining_ && options_.drain.count() > 0) {
            begin_drain();
            wait_stop_signal();
        } else {
            end_all();
        }
    });
}

void Server::begin_drain() {
    draining_ = true;
    drain_end_ = Clock::now() + options_.drain;
    std::fprintf(stderr,
                 "zelvane-web: draining: nobody new comes in; %d sessions go on for at most %lld s "
                 "(SIGTERM again ends them now)\n",
                 sessions_open(), static_cast<long long>(options_.drain.count()));
    if (sessions_open() == 0) {
        end_all();
        return;
    }
    drain_tick();
}

void Server::drain_tick() {
    const auto now = Clock::now();
    std::vector<std::shared_ptr<Live>> lives;
    for (auto& [pid, live] : this->lives())
        if (live) lives.push_back(live);
    if (now >= drain_end_) {
        std::fprintf(stderr, "zelvane-web: the drain time has passed: the %zu sessions left end\n", lives.size());
        for (auto& live : lives)
            live->stop("the drain time passed", kCloseDrained);
        return; // the last of them to end ends the server
    }
    if (!drain_warned_ && now >= drain_end_ - kDrainWarning) {
        drain_warned_ = true;
        for (auto& live : lives)
            live->warn_of_drain(drain_end_);
    }
    drain_timer_.expires_at(drain_warned_ ? drain_end_ : drain_end_ - kDrainWarning);
    drain_timer_.async_wait([this](const beast::error_code& ec) {
        if (!ec) drain_tick();
    });
}

void Server::end_when_empty() {
    if (draining_ && sessions_open() == 0) asio::post(io_, [this] { end_all(); });
}

} // namespace zelvane::web
