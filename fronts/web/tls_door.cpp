// HTTPS at the door: the TLS of a connection, opened by OpenSSL through Boost.Asio's SSL stream,
// and the plain bytes carried to and from the door over a socket pair.
#include "tls_door.h"

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/local/connect_pair.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include "arrivals.h"
#include "door.h"
#include "server.h"

namespace zelvane::web {
namespace {

constexpr auto kHandshakeLimit = 30s;     // as long as the door waits for a request
constexpr auto kGoodbyeLimit = 5s;        // for the page to answer our close_notify
constexpr std::size_t kChunk = 16 * 1024; // one TLS record

std::string unreadable(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (file) return {};
    return "cannot read " + path + " (" + std::strerror(errno) + ")";
}

// The page's side and the door's side of one connection.
struct Link {
    Link(beast::tcp_stream&& outside, asio::ssl::context& context, asio::local::stream_protocol::socket&& inside)
        : tls(std::move(outside), context), door(std::move(inside)) {}
    beast::ssl_stream<beast::tcp_stream> tls;
    asio::local::stream_protocol::socket door;
};

// Bytes from one side to the other until either fails or the sender ends; the reason is returned.
template <class From, class To> awaitable<beast::error_code> carry(From& from, To& to) {
    std::array<char, kChunk> chunk;
    beast::error_code ec;
    for (;;) {
        const std::size_t n =
            co_await from.async_read_some(asio::buffer(chunk), asio::redirect_error(use_awaitable, ec));
        if (ec) co_return ec;
        co_await asio::async_write(to, asio::buffer(chunk.data(), n), asio::redirect_error(use_awaitable, ec));
        if (ec) co_return ec;
    }
}

// The page's bytes to the door; the door hears the end of them when the page stops.
awaitable<void> page_to_door(std::shared_ptr<Link> link) {
    co_await carry(link->tls, link->door);
    beast::error_code ec;
    link->door.shutdown(asio::socket_base::shutdown_send, ec);
}

// The door's bytes to the page; once the door has said all, the page is told so in TLS and the
// connection closed.
awaitable<void> door_to_page(std::shared_ptr<Link> link) {
    beast::error_code ec = co_await carry(link->door, link->tls);
    if (ec == asio::error::eof) {
        link->tls.next_layer().expires_after(kGoodbyeLimit);
        co_await link->tls.async_shutdown(asio::redirect_error(use_awaitable, ec));
    }
    link->tls.next_layer().socket().close(ec);
    link->door.close(ec);
}

} // namespace

std::shared_ptr<asio::ssl::context> load_tls(const std::string& certificate, const std::string& key,
                                             std::string* error) {
    for (const std::string& path : {certificate, key}) {
        if (std::string why = unreadable(path); !why.empty()) {
            *error = why;
            return nullptr;
        }
    }
    auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
    SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
    beast::error_code ec;
    context->use_certificate_chain_file(certificate, ec);
    if (ec) {
        *error = certificate + " holds no PEM certificate (" + ec.message() + ")";
        return nullptr;
    }
    context->use_private_key_file(key, asio::ssl::context::pem, ec);
    if (ec) {
        *error = key + " holds no PEM private key that belongs to " + certificate + " (" + ec.message() + ")";
        return nullptr;
    }
    if (SSL_CTX_check_private_key(context->native_handle()) != 1) {
        *error = "the key in " + key + " does not belong to the certificate in " + certificate;
        return nullptr;
    }
    return context;
}

awaitable<void> serve_tls(Server& server, tcp::socket socket, std::shared_ptr<asio::ssl::context> context) {
    beast::error_code ec;
    const asio::ip::address from = socket.remote_endpoint(ec).address();
    const auto executor = socket.get_executor();
    auto link = std::make_shared<Link>(beast::tcp_stream(std::move(socket)), *context,
                                       asio::local::stream_protocol::socket(executor));
    {
        // Waiting at the door from its accept, as a plain connection is: one that never starts
        // TLS, or starts it and stalls, is dropped past the caps like any other that says nothing.
        Arrival arrival(server.shared_arrivals(), from, [&link] {
            beast::error_code ignored;
            link->tls.next_layer().socket().close(ignored);
        });
        link->tls.next_layer().expires_after(kHandshakeLimit);
        co_await link->tls.async_handshake(asio::ssl::stream_base::server, asio::redirect_error(use_awaitable, ec));
        if (ec) co_return;
    } // the door counts it again, from here on as the plain connection it carries
    link->tls.next_layer().expires_never();
    // the pair's two descriptors only once the page has spoken TLS
    asio::local::stream_protocol::socket door_end(executor);
    asio::local::connect_pair(link->door, door_end, ec);
    if (ec) co_return; // out of descriptors: this connection is dropped, the door goes on
    // the door's end of the pair as the socket it serves; it counts the page by its own address
    tcp::socket door(executor);
    door.assign(from.is_v6() ? tcp::v6() : tcp::v4(), door_end.release(), ec);
    if (ec) co_return;
    asio::co_spawn(executor, serve_connection(server, std::move(door), false, from), asio::detached);
    asio::co_spawn(executor, page_to_door(link), asio::detached);
    co_await door_to_page(link);
}

} // namespace zelvane::web
