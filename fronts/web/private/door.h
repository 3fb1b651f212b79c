// The server's door: every connection's requests answered, and a WebSocket upgrade to /ws let
// in as a new session (when a seat is free) or back to its own (with its token).
#pragma once
#include "beast_names.h"

namespace zelvane::web {

class Server;

// Accepts connections until the acceptor is closed, each served on its own.  The
// administrators' port answers only the room's figures.
awaitable<void> accept_loop(Server& server, tcp::acceptor& acceptor, bool admin);

} // namespace zelvane::web
