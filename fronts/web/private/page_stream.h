// The connection under a page's WebSocket.  Once the close frames are exchanged (or the page broke
// the protocol and was sent its close code) the connection is closed at once: the usual ending
// waits for the other side to close its half, which a hostile or broken page never does, and
// would hold the socket and its session for the idle limit.
#pragma once
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <utility>

#include "beast_names.h"

namespace zelvane::web {

class PageStream : public beast::tcp_stream {
  public:
    explicit PageStream(beast::tcp_stream&& stream) : beast::tcp_stream(std::move(stream)) {}
};

inline void teardown(beast::role_type, PageStream& stream, beast::error_code& ec) {
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream.socket().close(ec);
}

template <class Handler> void async_teardown(beast::role_type role, PageStream& stream, Handler&& handler) {
    beast::error_code ec;
    teardown(role, stream, ec);
    asio::post(stream.get_executor(), beast::bind_front_handler(std::forward<Handler>(handler), beast::error_code{}));
}

} // namespace zelvane::web
