// Any bytes as what a client sends on a new connection: requests read one after another with the
// server's limits, as on a kept-alive connection, and each request's headers put through the
// server's checks at its door (the page's origin, a returning session's token).
#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "page_socket.h"
#include "room.h"

namespace {

std::string_view view(boost::beast::string_view s) {
    return {s.data(), s.size()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace beast = boost::beast;
    namespace http = beast::http;
    static boost::asio::io_context io;
    beast::test::stream near(io), far(io);
    near.connect(far);
    near.append({reinterpret_cast<const char*>(data), size});
    far.close();
    beast::flat_buffer buffer;
    for (int requests = 0; requests < 256; ++requests) {
        http::request_parser<http::empty_body> parser;
        zelvane::web::limit_request(parser);
        beast::error_code ec;
        http::read(near, buffer, parser, ec);
        if (ec) break;
        const auto& request = parser.get();
        (void)beast::websocket::is_upgrade(request);
        (void)zelvane::web::origin_allowed(view(request[http::field::origin]), view(request[http::field::host]));
        const std::string resume = zelvane::web::resume_protocol(view(request[http::field::sec_websocket_protocol]));
        if (!resume.empty() && resume.size() != zelvane::web::kResumePrefix.size() + 32) __builtin_trap();
        if (!request.keep_alive()) break;
    }
    return 0;
}
