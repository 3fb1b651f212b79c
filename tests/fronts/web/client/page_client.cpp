/*
 * Drives one WebSocket from a single thread. open() connects and upgrades in blocking calls, then
 * starts a read that starts the next one after each message, so the read chain lasts as long as
 * the socket. Its handlers run only while io_ is run, which happens in run_until and vanish;
 * between those calls no message is handled. The first byte of a message picks its handling, and
 * outgoing messages pass through queue_ one at a time. socket_over_ is the shared sign that the
 * read chain has ended: waiting stops and sending does nothing.
 */
#include "page_client.h"

#include <boost/asio/connect.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include "wire_bytes.h"

namespace zelvane::web::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

HttpAnswer http_get(const std::string& host, unsigned short port, const std::string& target) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    beast::error_code ec;
    stream.expires_after(std::chrono::seconds(10));
    stream.connect(tcp::endpoint(asio::ip::make_address(host), port), ec);
    if (ec) return {};
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, host + ":" + std::to_string(port));
    request.keep_alive(false);
    http::write(stream, request, ec);
    if (ec) return {};
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response, ec);
    if (ec && ec != http::error::end_of_stream) return {};
    return {static_cast<int>(response.result_int()), response.body()};
}

namespace {

// What the server answers an upgrade it refuses: the same request, read as plain HTTP.
int refusal_status(const std::string& host, unsigned short port, const PageClient::Options& options) {
    asio::io_context io;
    beast::tcp_stream stream(io);
    beast::error_code ec;
    stream.expires_after(std::chrono::seconds(10));
    stream.connect(tcp::endpoint(asio::ip::make_address(host), port), ec);
    if (ec) return 0;
    http::request<http::empty_body> request(http::verb::get, options.target, 11);
    request.set(http::field::host, host + ":" + std::to_string(port));
    // A plain request has no handshake step to add the upgrade headers, so they are set by hand
    // here, with the same origin and protocol as the attempt that failed.
    request.set(http::field::connection, "Upgrade");
    request.set(http::field::upgrade, "websocket");
    request.set(http::field::sec_websocket_version, "13");
    request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
    if (!options.origin.empty()) request.set(http::field::origin, options.origin);
    if (!options.protocol.empty()) request.set(http::field::sec_websocket_protocol, options.protocol);
    http::write(stream, request, ec);
    if (ec) return 0;
    beast::flat_buffer buffer;
    http::response_parser<http::empty_body> parser;
    // No body is expected after the header, so the read is complete once the status and fields are
    // in.
    parser.skip(true);
    http::read_header(stream, buffer, parser, ec);
    if (ec) return 0;
    return static_cast<int>(parser.get().result_int());
}

} // namespace

PageClient::PageClient() = default;
// Closes without a closing handshake. Handlers still pending are destroyed with io_, not called;
// buffer_ and queue_ are declared before io_ and so outlive it.
PageClient::~PageClient() {
    if (ws_) {
        beast::error_code ec;
        beast::get_lowest_layer(*ws_).socket().close(ec);
    }
}

// An earlier socket must be run out first, as vanish does: handlers hold only `this` and would act
// on the new ws_. A connection that fails leaves the status at 0.
bool PageClient::open(const std::string& host, unsigned short port, const Options& options, int* refused_status) {
    if (refused_status) *refused_status = 0;
    ws_ = std::make_unique<websocket::stream<beast::tcp_stream>>(io_);
    beast::error_code ec;
    auto& lowest = beast::get_lowest_layer(*ws_);
    lowest.expires_after(std::chrono::seconds(10));
    lowest.connect(tcp::endpoint(asio::ip::make_address(host), port), ec);
    if (ec) return false;
    // The deadline would otherwise also cut off the asynchronous reads that start below and may
    // wait for long.
    lowest.expires_never();
    websocket::permessage_deflate deflate;
    deflate.client_enable = true;
    ws_->set_option(deflate);
    // The stream keeps this function and calls it while it builds the handshake request, so the
    // options are captured by value.
    ws_->set_option(websocket::stream_base::decorator([options](websocket::request_type& request) {
        if (!options.origin.empty()) request.set(http::field::origin, options.origin);
        if (!options.protocol.empty()) request.set(http::field::sec_websocket_protocol, options.protocol);
    }));
    ws_->binary(true);
    // 64u << 20 is 67,108,864 bytes; a longer message ends the read with an error, and with it the
    // socket.
    ws_->read_message_max(64u << 20);
    websocket::response_type response;
    ws_->handshake(response, host + ":" + std::to_string(port), options.target, ec);
    if (ec) {
        // Without a stream, send, close and vanish return at once. The status is then asked for
        // over a second connection.
        ws_.reset();
        if (refused_status) *refused_status = refusal_status(host, port, options);
        return false;
    }
    // Only what belongs to one socket is reset. The token, the picture and the counts of frames,
    // bytes and messages carry on through a reopen.
    ended_ = false;
    socket_over_ = false;
    close_code_ = 0;
    queue_.clear();
    writing_ = false;
    io_.restart(); // a socket before this one may have run the loop out
    read_next();
    return true;
}

// The token travels as the WebSocket subprotocol, so a 'T' message must have come on an earlier
// socket; until then token_ is empty.
bool PageClient::reopen(const std::string& host, unsigned short port, const std::string& target) {
    Options options;
    options.target = target;
    options.protocol = "zelvane.resume." + token_;
    return open(host, port, options);
}

void PageClient::read_next() {
    // A read appends to the buffer, so the last message has to go first. Pointers into it hold
    // only until this point.
    buffer_.clear();
    ws_->async_read(buffer_, [this](beast::error_code ec, std::size_t) {
        if (ec) {
            socket_over_ = true;
            // The code is the one from the peer's close frame; it stays 0 when the connection
            // broke without one. Not calling read_next here is what ends the chain.
            close_code_ = ws_->reason().code;
            return;
        }
        const auto data = buffer_.cdata();
        const auto* bytes = static_cast<const std::uint8_t*>(data.data());
        bytes_ += data.size();
        if (data.size() > 0) {
            ++counts_[bytes[0]];
            if (std::find(kept_kinds_.begin(), kept_kinds_.end(), bytes[0]) != kept_kinds_.end())
                kept_.emplace_back(bytes, bytes + data.size());
        }
        // Byte 0 is the kind, bytes 1 to 32 the token and the rest the server's name: 40 bytes
        // give a name of 7 characters, 33 an empty one.
        if (data.size() > 0 && bytes[0] == 'T' && data.size() >= 33) {
            token_.assign(reinterpret_cast<const char*>(bytes) + 1, 32);
            server_name_.assign(reinterpret_cast<const char*>(bytes) + 33, data.size() - 33);
        } else if (data.size() > 0 && bytes[0] == 'F') {
            apply_frame(bytes, data.size());
            ++frames_;
            last_frame_at_ = std::chrono::steady_clock::now();
            send({'A'});
        } else if (data.size() > 0 && bytes[0] == 'E') {
            ended_ = true;
        } else if (data.size() == 1 && bytes[0] == 'L') {
            ++pongs_;
        }
        read_next();
    });
}

void PageClient::send(std::vector<std::uint8_t> bytes) {
    if (!ws_ || socket_over_) return;
    queue_.push_back(std::move(bytes));
    // When a write is under way, its handler goes on to this message by itself; a stream allows
    // just one write at a time.
    if (!writing_) write_next();
}

void PageClient::write_next() {
    if (queue_.empty() || socket_over_) {
        writing_ = false;
        return;
    }
    writing_ = true;
    // The buffer points at the bytes of the front message, which must stay queued until the
    // handler runs. A push_back meanwhile may move the vector objects but not the bytes they own.
    ws_->async_write(asio::buffer(queue_.front()), [this](beast::error_code ec, std::size_t) {
        queue_.erase(queue_.begin());
        if (ec) {
            writing_ = false;
            return;
        }
        write_next();
    });
}

bool PageClient::wait_frame(std::chrono::milliseconds within) {
    // Counted from the call: a frame handled earlier does not satisfy the wait.
    const int seen = frames_;
    return run_until([&] { return frames_ > seen; }, within);
}

bool PageClient::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    for (;;) {
        const int seen = frames_;
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return false;
        const auto wait = std::min<std::chrono::steady_clock::duration>(quiet, until - now);
        // The test never holds, so this reads and answers for the whole window or until the socket
        // ends. With a quiet of 200 ms, a frame at 150 ms spoils the first window, and a silent
        // second one returns true at about 400 ms.
        run_until([] { return false; }, std::chrono::duration_cast<std::chrono::milliseconds>(wait));
        if (socket_over_) return false;
        if (frames_ == seen && frames_ > 0) return true;
    }
}

namespace {

// Low byte first: 320 (0x0140) becomes 0x40, 0x01. Only the low 16 bits are kept.
void put16(std::vector<std::uint8_t>& b, int v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

} // namespace

void PageClient::click(int x, int y) {
    // as a hand clicks: the button stays down a moment, long enough for a program that looks
    // at the button's state now and then to see it down
    for (std::uint8_t kind : {std::uint8_t('D'), std::uint8_t('U')}) {
        std::vector<std::uint8_t> b{kind, 0};
        put16(b, x);
        put16(b, y);
        send(std::move(b));
        // The press has to be written before its 120 ms begin. They are spent in run_until rather
        // than asleep, so frames are still answered meanwhile.
        run_until([this] { return !writing_; }, std::chrono::milliseconds(2000));
        if (kind == 'D') run_until([] { return false; }, std::chrono::milliseconds(120));
    }
}

void PageClient::key(std::uint16_t code) {
    std::vector<std::uint8_t> b{'K'};
    put16(b, code);
    send(std::move(b));
    run_until([this] { return !writing_; }, std::chrono::milliseconds(2000));
}

bool PageClient::send_raw(const std::vector<std::uint8_t>& bytes) {
    send(bytes);
    // True means that no write is under way any longer, which also holds after one has failed.
    return run_until([this] { return !writing_; }, std::chrono::milliseconds(5000));
}

void PageClient::vanish() {
    if (!ws_) return;
    beast::error_code ec;
    beast::get_lowest_layer(*ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
    beast::get_lowest_layer(*ws_).socket().close(ec);
    // every operation of the closed socket ends now with an error: all of them are run out, so
    // that none finishes later against the socket of a reopen (a write of the old one left the
    // new one's queue stuck)
    io_.restart();
    // This returns only because the socket is closed already: the read ends with an error and is
    // not started again.
    io_.run();
    socket_over_ = true;
}

void PageClient::close() {
    if (!ws_ || socket_over_) return;
    // The read still pending ends once the close is through, and its handler sets the socket_over_
    // awaited below, for two seconds at most.
    ws_->async_close(websocket::close_code::going_away, [](beast::error_code) {});
    run_until([this] { return socket_over_; }, std::chrono::milliseconds(2000));
}

// Covers the indices in order, but not the size: all-zero pictures of 320x200 and 200x320 hash
// alike.
std::uint64_t PageClient::picture_hash() const {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : indices_)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// A frame is the kind, width, height and flags, optional blocks, a span count, then spans of y, x,
// length and that many indices. Numbers are 16 bits, low byte first, and read as 0 past the end.
void PageClient::apply_frame(const std::uint8_t* d, std::size_t n) {
    auto u16 = [&](std::size_t at) { return at + 1 < n ? static_cast<int>(d[at] | d[at + 1] << 8) : 0; };
    if (n < 6) return;
    const int width = u16(1), height = u16(3), flags = d[5];
    // A new size starts from an all-zero picture; otherwise pixels outside the spans keep their
    // earlier value.
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        indices_.assign(static_cast<std::size_t>(width) * height, 0);
    }
    std::size_t at = 6;
    // The optional blocks are skipped, not kept. With both flags the span count is at 6 + 768 + 69
    // = 843.
    if (flags & 1) at += 256 * 3;
    if (flags & 2) at += 1 + 4 + 64;
    const int spans = u16(at);
    at += 2;
    for (int i = 0; i < spans && at + 6 <= n; ++i) {
        const int y = u16(at), x = u16(at + 2), length = u16(at + 4);
        at += 6;
        // A span must fit its row and the message: at width 320, x 300 takes 20 indices but not
        // 21. One that does not fit is left out, yet still stepped over.
        if (y < height_ && x + length <= width_ && at + length <= n)
            std::copy(d + at, d + at + length, indices_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + x);
        at += length;
    }
}

} // namespace zelvane::web::test

namespace zelvane::web::test {

// Starts anew with each open, as the count belongs to the socket; read it before vanish, since a
// closed socket gives 0.
std::uint64_t PageClient::wire_bytes_received() {
    return ws_ ? tcp_bytes_received(boost::beast::get_lowest_layer(*ws_).socket().native_handle()) : 0;
}

} // namespace zelvane::web::test
