// The room's housekeeping: what every session costs, once a second; the launchers reaped as they
// end; the room's figures; and the end of every session when the server stops.
#include <boost/asio/post.hpp>
#include <algorithm>
#include <cerrno>
#include <signal.h>
#include <cstdio>
#include <thread>

#include "live.h"
#include "results_keeper.h"
#include "server.h"
#include "server_signals.h"

namespace zelvane::web {

RoomFigures Server::figures(bool with_memory) const {
    RoomFigures figures;
    figures.draining = draining_;
    figures.seats = options_.seats;
    figures.started = static_cast<std::uint64_t>(sessions_started_.load());
    figures.cpu_percent = cpu_percent_;
    std::vector<pid_t> groups;
    for (const auto& [pid, live] : lives()) {
        groups.push_back(pid);
        if (live && live->waiting_for_page()) figures.waiting++;
    }
    figures.in_use = static_cast<int>(groups.size());
    if (with_memory)
        for (const auto& [group, usage] : sample_groups(groups, true))
            figures.memory += usage.memory;
    return figures;
}

void Server::measure() {
    const auto now = Clock::now();
    const double interval = std::chrono::duration<double>(now - measured_at_).count();
    measured_at_ = now;
    std::map<pid_t, std::shared_ptr<Live>> open;
    std::vector<pid_t> groups;
    for (auto& [pid, live] : lives()) {
        groups.push_back(pid);
        open[pid] = std::move(live);
    }
    const auto usage = sample_groups(groups, false);
    std::map<pid_t, double> seen;
    double used_all = 0;
    for (const auto& [group, use] : usage) {
        const auto& live = open.at(group);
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
    keep_results();
    cpu_percent_ = interval > 0 ? used_all / interval * 100 : 0;
    measure_timer_.expires_after(1s);
    measure_timer_.async_wait([this](const beast::error_code& ec) {
        if (!ec) measure();
    });
}

void Server::keep_results() {
    if (!options_.results) return;
    const auto seats = seats_now();
    std::lock_guard lock(mutex_);
    options_.results->round(seats);
}

std::vector<std::pair<pid_t, std::shared_ptr<Live>>> Server::lives() const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<pid_t, std::shared_ptr<Live>>> out;
    for (const auto& [pid, weak] : launchers_)
        out.emplace_back(pid, weak.lock());
    return out;
}

void Server::watch_launcher(pid_t pid, std::weak_ptr<Live> live) {
    {
        std::lock_guard lock(mutex_);
        launchers_[pid] = live;
    }
    // The session starts on its network thread while this server's thread reaps: a launcher that
    // ended at once may have been reaped before it was watched.  Gone, not even a zombie, it was.
    if (kill(pid, 0) != 0 && errno == ESRCH)
        if (auto watched = live.lock()) watched->launcher_ended(0);
}

// From a session's thread: the drained server's end is looked for on its own.
void Server::forget_launcher(pid_t pid) {
    {
        std::lock_guard lock(mutex_);
        launchers_.erase(pid);
    }
    asio::post(io_, [this] { end_when_empty(); });
}

void Server::reap() {
    // Every process of every session is ours to reap (the server is their subreaper).
    reap_children([this](pid_t pid, int status) {
        std::shared_ptr<Live> live;
        {
            std::lock_guard lock(mutex_);
            auto it = launchers_.find(pid);
            if (it == launchers_.end()) return;
            live = it->second.lock();
        }
        if (live) live->launcher_ended(status);
    });
    signals_->children.async_wait([this](const beast::error_code& ec, int) {
        if (!ec) reap();
    });
}

void Server::end_all() {
    std::fprintf(stderr, "zelvane-web: stopping: every session ends\n");
    acceptor_.close();
    if (admin_acceptor_) admin_acceptor_->close();
    // a result that came since the last look is kept before the sessions go
    keep_results();
    measure_timer_.cancel();
    drain_timer_.cancel();
    // the network threads first: then nothing else touches a session while it is abandoned
    nets_.stop();
    std::vector<std::shared_ptr<Live>> lives;
    for (auto& [pid, live] : this->lives())
        if (live) lives.push_back(live);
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

} // namespace zelvane::web
