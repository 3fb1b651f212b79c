// The caps on connections that are not a session yet.
#include "arrivals.h"

#include <algorithm>
#include <sys/resource.h>

namespace zelvane::web {

// A quarter of the descriptors, kept between 64 and 4096, and half of that as the second cap: 1024
// descriptors give 256 and 128.
Arrivals::Caps Arrivals::caps_for(std::size_t descriptors) {
    const std::size_t in_all = std::clamp<std::size_t>(descriptors / 4, 64, 4096);
    return {in_all, in_all / 2};
}

Arrivals::Ticket Arrivals::arrive(boost::asio::ip::address from, std::function<void()> drop_it) {
    // Counted before anything is dropped, so the drop below brings the address back to its cap,
    // and its count can't reach zero and be erased while the newcomer is arriving.
    const std::size_t from_here = ++per_address_[from];
    if (from_here > caps_.per_address) {
        const auto oldest =
            std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.from == from; });
        if (oldest != entries_.end()) drop(oldest);
    }
    // Room is made before the newcomer goes in, so it is never the one dropped.
    if (entries_.size() >= caps_.in_all) drop(entries_.begin());
    entries_.push_back(Entry{from, std::move(drop_it)});
    return std::prev(entries_.end());
}

void Arrivals::leave(Ticket ticket) {
    if (ticket->dropped) { // counted out when it was dropped
        dropped_entries_.erase(ticket);
        return;
    }
    const auto count = per_address_.find(ticket->from);
    if (count != per_address_.end() && --count->second == 0) per_address_.erase(count);
    entries_.erase(ticket);
}

bool Arrivals::drop_oldest() {
    if (entries_.empty()) return false;
    drop(entries_.begin());
    return true;
}

void Arrivals::ran_out(std::size_t keep_free) {
    // With 50 waiting and 8 to keep free, the cap becomes 42 and the eight oldest go. It never
    // falls below 1.
    caps_.in_all = std::max<std::size_t>(1, entries_.size() > keep_free ? entries_.size() - keep_free : 1);
    caps_.per_address = std::min(caps_.per_address, caps_.in_all);
    while (entries_.size() > caps_.in_all)
        drop(entries_.begin());
}

void Arrivals::drop(Ticket ticket) {
    ++dropped_;
    // Taken out of the entry and called last: close() may lead straight to leave(), which erases
    // the entry, and by then the counts and lists are settled. Splicing keeps the ticket valid for
    // that.
    auto close = std::move(ticket->drop);
    ticket->dropped = true;
    const auto count = per_address_.find(ticket->from);
    if (count != per_address_.end() && --count->second == 0) per_address_.erase(count);
    // the entry leaves the list now; the connection's own end finds it marked and does nothing
    dropped_entries_.splice(dropped_entries_.end(), entries_, ticket);
    if (close) close();
}

std::size_t raise_descriptor_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        // Read again because the raise may have been refused; what counts is the limit now in
        // force.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur == RLIM_INFINITY ? 1 << 20 : static_cast<std::size_t>(limit.rlim_cur);
}

} // namespace zelvane::web
