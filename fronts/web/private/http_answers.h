// The server's plain HTTP answers: the page's files, the room's figures for a balancer
// (/healthz, /status) and the page that says the room is full.
#pragma once
#include <string>
#include <string_view>

#include "beast_names.h"

namespace zelvane::web {

class Server;
using Request = http::request<http::empty_body>;
using Response = http::response<http::string_body>;

// The path of a request's target, without its query.
std::string_view path_of(std::string_view target);
// Whether the target's query asks to return to the session the tab holds ("?return").
bool returns_to_session(std::string_view target);
// A complete answer of this status, type and body, kept alive as the request asks.
Response plain(const Request& request, http::status status, std::string type, std::string body);
// What the server answers a request that is not a WebSocket upgrade, on the learners' port or
// on the administrators' (where only the room's figures are).
Response answer(const Request& request, Server& server, bool admin = false);

} // namespace zelvane::web
