// The server's door: every connection's requests answered, and a WebSocket upgrade to /ws let
// in as a new session (when a seat is free) or back to its own (with its token).
#pragma once
#include "beast_names.h"
#include "net_threads.h"

namespace zelvane::web {

class Server;

// Accepts connections until the acceptor is closed, each served on its own on one of the
// network threads.
awaitable<void> accept_loop(Server& server, tcp::acceptor& acceptor, NetThreads& nets);

} // namespace zelvane::web
