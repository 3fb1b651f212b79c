// HTTPS for a server without a balancer in front: each connection's TLS is opened here and its
// plain bytes handed to the door over a socket pair, so that the page, its WebSocket and every
// answer go through the door as they would over plain HTTP.
#pragma once
#include <boost/asio/ssl/context.hpp>
#include <memory>
#include <string>

#include "beast_names.h"

namespace zelvane::web {

class Server;

// The certificate (a PEM chain, the server's own first) and its private key, checked to belong
// together; nullptr and a sentence in error when either cannot be read or they do not match.
std::shared_ptr<asio::ssl::context> load_tls(const std::string& certificate, const std::string& key,
                                             std::string* error);

// One connection: its TLS handshake (within a limit), then its bytes both ways between the
// page and the door, from whose address the door takes it.
awaitable<void> serve_tls(Server& server, tcp::socket socket, std::shared_ptr<asio::ssl::context> context);

} // namespace zelvane::web
