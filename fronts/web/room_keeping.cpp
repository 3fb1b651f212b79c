// The room's housekeeping: what every session costs, once a second; the launchers reaped as they
// end; the room's figures; and the end of every session when the server stops.
#include <algorithm>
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
    end_when_empty();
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
    // a result that came since the last look is kept before the sessions go
    if (options_.results) options_.results->round(seats_now());
    measure_timer_.cancel();
    drain_timer_.cancel();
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

} // namespace zelvane::web
