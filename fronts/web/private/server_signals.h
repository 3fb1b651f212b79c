// The signals the server answers: a child's end (reaped) and SIGINT or SIGTERM (every session ends).
#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>

namespace zelvane::web {

struct ServerSignals {
    explicit ServerSignals(asio::io_context& io) : children(io, SIGCHLD), stop(io, SIGINT, SIGTERM) {}
    asio::signal_set children;
    asio::signal_set stop;
};

} // namespace zelvane::web
