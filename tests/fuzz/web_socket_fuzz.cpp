// Any bytes as what a page sends after its WebSocket handshake (the handshake offers compression,
// as browsers do), read by a socket set up as the server sets up a session's: frames of any kind,
// masked or not, compressed or not, fragmented, control frames, a close.  Each message read is
// parsed as the server parses it.  Beast's in-memory test stream stands for the connection.
#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "messages.h"
#include "page_socket.h"

namespace {

constexpr std::string_view kHandshake = "GET /ws HTTP/1.1\r\n"
                                        "Host: 127.0.0.1:8080\r\n"
                                        "Upgrade: websocket\r\n"
                                        "Connection: Upgrade\r\n"
                                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                        "Sec-WebSocket-Version: 13\r\n"
                                        "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits\r\n"
                                        "Origin: http://127.0.0.1:8080\r\n"
                                        "\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace beast = boost::beast;
    static boost::asio::io_context io;
    beast::test::stream near(io), far(io);
    near.connect(far);
    near.append({kHandshake.data(), kHandshake.size()});
    near.append({reinterpret_cast<const char*>(data), size});
    far.close(); // the page sends nothing more: reads end there
    beast::websocket::stream<beast::test::stream> socket(std::move(near));
    zelvane::web::configure_page_socket(socket);
    beast::error_code ec;
    socket.accept(ec);
    if (ec) __builtin_trap(); // the handshake is always good: the server must take it
    for (int messages = 0; messages < 4096; ++messages) {
        beast::flat_buffer buffer;
        socket.read(buffer, ec);
        if (ec) break;
        const auto bytes = buffer.cdata();
        (void)zelvane::web::parse_message({static_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    }
    return 0;
}
