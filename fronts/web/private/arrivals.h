// The connections that have not become a session yet: fetching the page, idle between requests,
// or not yet saying anything.  They are capped, in all and for each client address, so that
// idle or slow connections cannot take the descriptors the learners need: past a cap the one
// that has waited longest is dropped first (a learner's new page always gets in).
#pragma once
#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>

namespace zelvane::web {

// The descriptors a connection over TLS holds once through its handshake: its socket, and the
// socket pair that carries its plain bytes to the door.
inline constexpr std::size_t kTlsDescriptors = 3;

class Arrivals {
  public:
    struct Caps {
        std::size_t in_all = 256;
        std::size_t per_address = 128;
    };
    // The caps for a server that may hold `descriptors` open files: a quarter of them for
    // connections not yet a session (at least 64, at most 4096), half of that for one address.
    static Caps caps_for(std::size_t descriptors);

    explicit Arrivals(Caps caps) : caps_(caps) {}

    struct Entry {
        boost::asio::ip::address from;
        std::function<void()> drop; // closes the connection
        bool dropped = false;
    };
    using Ticket = std::list<Entry>::iterator;

    // A new connection; those past a cap are dropped, the longest waiting first.
    Ticket arrive(boost::asio::ip::address from, std::function<void()> drop);
    // The connection became a session or ended.
    void leave(Ticket ticket);
    // Drops the connection that has waited longest: a descriptor for a new one.  False when none waits.
    bool drop_oldest();
    // The server ran out of descriptors with this many waiting: from now on `keep_free` fewer
    // may wait, so that sessions can start, and those past that are dropped now.
    void ran_out(std::size_t keep_free);

    std::size_t waiting() const { return entries_.size(); }
    std::size_t dropped() const { return dropped_; }

  private:
    void drop(Ticket ticket);

    Caps caps_;
    std::list<Entry> entries_;         // oldest first
    std::list<Entry> dropped_entries_; // dropped, until their connections' ends have seen it
    std::map<boost::asio::ip::address, std::size_t> per_address_;
    std::size_t dropped_ = 0;
};

// A connection counted among those that are not a session yet, until it is one or ends.
class Arrival {
  public:
    Arrival(std::shared_ptr<Arrivals> arrivals, const boost::asio::ip::address& from, std::function<void()> drop)
        : arrivals_(std::move(arrivals)), ticket_(arrivals_->arrive(from, std::move(drop))) {}
    ~Arrival() { leave(); }
    Arrival(const Arrival&) = delete;
    Arrival& operator=(const Arrival&) = delete;
    void leave() {
        if (!left_) arrivals_->leave(ticket_);
        left_ = true;
    }

  private:
    std::shared_ptr<Arrivals> arrivals_; // a connection's frame may be destroyed after the server
    Arrivals::Ticket ticket_;
    bool left_ = false;
};

// Raises the soft limit of open files to the hard one; the limit now.
std::size_t raise_descriptor_limit();

} // namespace zelvane::web
