// How the server meets a page: the limits of the HTTP request it reads and the options of the
// WebSocket a session talks over.  Shared with the fuzz targets, so that they read what the
// server reads, as the server reads it.
#pragma once
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/websocket.hpp>
#include <cstddef>

namespace zelvane::web {

inline constexpr std::size_t kRequestHeaderLimit = 16 * 1024; // a request's headers, all of them
inline constexpr std::size_t kMaxPageMessage = 64;            // the page's messages are a few bytes each

// A request as the server reads it: headers up to the limit and no body.
inline void limit_request(boost::beast::http::request_parser<boost::beast::http::empty_body>& parser) {
    parser.header_limit(kRequestHeaderLimit);
    parser.body_limit(0);
}

// A session's socket: binary messages out, compressed on zlib's fast path (one thread compresses
// for the whole room), and no message in longer than the page's longest.
template <class Next> void configure_page_socket(boost::beast::websocket::stream<Next>& socket) {
    boost::beast::websocket::permessage_deflate deflate;
    deflate.server_enable = true;
    deflate.compLevel = 1;
    socket.set_option(deflate);
    socket.read_message_max(kMaxPageMessage);
    socket.binary(true);
}

} // namespace zelvane::web
