// The health check's one request: plain HTTP to a numeric or named host, a time limit for the
// whole exchange, success only on status 200.
#include "check.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>

namespace zelvane::web {

namespace {

struct Target {
    std::string host, port, path;
};

bool split_url(const std::string& url, Target& target) {
    const std::string scheme = "http://";
    if (url.rfind(scheme, 0) != 0) return false;
    const std::string rest = url.substr(scheme.size());
    const auto slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    target.path = slash == std::string::npos ? "/" : rest.substr(slash);
    const auto colon = authority.rfind(':');
    const bool bracketed = !authority.empty() && authority.front() == '[';
    // An IPv6 host has colons of its own, so in brackets the last colon marks a port only right
    // after "]". "[::1]:8080" splits into "[::1]" and 8080, while "[::1]" alone is all host and
    // gets port 80.
    if (colon != std::string::npos && (!bracketed || authority[colon - 1] == ']')) {
        target.host = authority.substr(0, colon);
        target.port = authority.substr(colon + 1);
    } else {
        target.host = authority;
        target.port = "80";
    }
    // The brackets belong to the URL's notation; the resolver wants the bare address, "::1".
    if (bracketed && target.host.size() >= 2 && target.host.back() == ']')
        target.host = target.host.substr(1, target.host.size() - 2);
    return !target.host.empty() && !target.port.empty() &&
           target.port.find_first_not_of("0123456789") == std::string::npos && target.port.size() <= 5;
}

} // namespace

// Returns an exit status: 0 for an answer of 200, 1 for any other answer or a network error, 2 for
// a URL that can't be used. Redirects aren't followed, so a 301 gives 1.
int check_url(const std::string& url) {
    namespace beast = boost::beast;
    namespace http = beast::http;
    Target target;
    if (!split_url(url, target)) {
        std::fprintf(stderr, "zelvane-web: --check wants http://HOST:PORT/PATH, not %s\n", url.c_str());
        return 2;
    }
    try {
        boost::asio::io_context io;
        boost::asio::ip::tcp::resolver resolver(io);
        beast::tcp_stream stream(io);
        stream.expires_after(std::chrono::seconds(3));
        stream.connect(resolver.resolve(target.host, target.port));
        // 11 is Beast's way of writing HTTP/1.1.
        http::request<http::empty_body> request(http::verb::get, target.path, 11);
        request.set(http::field::host, target.host);
        // One request is all there is, so the server is told not to hold the connection open.
        request.set(http::field::connection, "close");
        http::write(stream, request);
        beast::flat_buffer buffer;
        http::response<http::string_body> response;
        http::read(stream, buffer, response);
        if (response.result() == http::status::ok) return 0;
        std::fprintf(stderr, "zelvane-web: %s answered %u\n", url.c_str(), response.result_int());
    } catch (const boost::system::system_error& e) {
        // Failures to resolve, connect, write or read all arrive here as exceptions and fall
        // through to the 1 below.
        std::fprintf(stderr, "zelvane-web: %s: %s\n", url.c_str(), e.what());
    }
    return 1;
}

} // namespace zelvane::web
