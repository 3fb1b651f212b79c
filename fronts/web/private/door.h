// The server's door: every connection's requests answered, and a WebSocket upgrade to /ws let
// in as a new session (when a seat is free) or back to its own (with its token).
#pragma once
#include "beast_names.h"

namespace zelvane::web {

class Server;

// Accepts connections until the acceptor is closed, each served on its own.  The
// administrators' port answers only the room's figures.
awaitable<void> accept_loop(Server& server, tcp::acceptor& acceptor, bool admin);

// One connection's requests, from the page at that address (its own, or the one TLS came from).
awaitable<void> serve_connection(Server& server, tcp::socket socket, bool admin, asio::ip::address from);

} // namespace zelvane::web
