// A page without a browser: one WebSocket to zelvane-web that keeps the picture as the page
// would (colour indices of the screen, row by row), answers every frame as drawn, and sends
// pointer and keys.  For the room's tests and its load benchmark; blocking, one per thread.
#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelvane::web::test {

struct HttpAnswer {
    int status = 0;
    std::string body;
};

// One plain GET; status 0 when the server did not answer.
HttpAnswer http_get(const std::string& host, unsigned short port, const std::string& target);

class PageClient {
  public:
    PageClient();
    ~PageClient();

    struct Options {
        std::string target = "/ws?nosound";
        std::string origin;   // sent when not empty
        std::string protocol; // Sec-WebSocket-Protocol, when not empty
    };
    // Opens the socket; false with the refusal's HTTP status (0: no answer) when the server says no.
    bool open(const std::string& host, unsigned short port, const Options& options, int* refused_status = nullptr);
    // Returns to the session this client was in, through its token.
    bool reopen(const std::string& host, unsigned short port, const std::string& target = "/ws");

    // Reads and answers messages until test() holds; false when the socket ended first (close_code
    // then says how) or within passed.
    template <class Test> bool run_until(Test&& test, std::chrono::milliseconds within) {
        const auto until = std::chrono::steady_clock::now() + within;
        while (!test()) {
            if (socket_over_ || std::chrono::steady_clock::now() >= until) return false;
            io_.run_one_until(until);
        }
        return true;
    }
    // Reads until a frame has come; false when the socket ended or within passed.
    bool wait_frame(std::chrono::milliseconds within);
    // Reads until the screen has been still for `quiet`; false when the socket ended first.
    bool settle(std::chrono::milliseconds quiet, std::chrono::milliseconds within);

    void click(int x, int y);
    void key(std::uint16_t code);
    // Sends raw bytes as one binary message (a malformed or oversized one, for instance).
    bool send_raw(const std::vector<std::uint8_t>& bytes);
    // Drops the connection without a close, as a laptop whose lid shuts.
    void vanish();
    // A proper close.
    void close();

    const std::string& token() const { return token_; }
    const std::string& server() const { return server_name_; }
    int frames() const { return frames_; }
    bool ended() const { return ended_; }
    int pongs() const { return pongs_; } // the server's answers to pings
    int close_code() const { return close_code_; }
    std::uint64_t bytes_received() const { return bytes_; }
    // What came over the connection itself, compression and framing included (the kernel's count).
    std::uint64_t wire_bytes_received();
    // Keeps every message that starts with `kind` from now on; the number of each kind so far.
    void keep(std::uint8_t kind) { kept_kinds_.push_back(kind); }
    const std::vector<std::vector<std::uint8_t>>& kept() const { return kept_; }
    void forget_kept() { kept_.clear(); }
    int messages(std::uint8_t kind) const { return counts_[kind]; }
    // A hash of the picture's indices as drawn now.
    std::uint64_t picture_hash() const;
    int width() const { return width_; }
    std::chrono::steady_clock::time_point last_frame_at() const { return last_frame_at_; }

  private:
    void apply_frame(const std::uint8_t* data, std::size_t size);
    void read_next();
    void send(std::vector<std::uint8_t> bytes);
    void write_next();

    boost::beast::flat_buffer buffer_;
    std::vector<std::vector<std::uint8_t>> queue_;
    bool writing_ = false, socket_over_ = true;
    std::chrono::steady_clock::time_point last_frame_at_{};

    boost::asio::io_context io_;
    std::unique_ptr<boost::beast::websocket::stream<boost::beast::tcp_stream>> ws_;
    std::string token_, server_name_;
    std::vector<std::uint8_t> indices_;
    int width_ = 0, height_ = 0, frames_ = 0, close_code_ = 0, pongs_ = 0;
    bool ended_ = false;
    std::uint64_t bytes_ = 0;
    std::vector<std::uint8_t> kept_kinds_;
    std::vector<std::vector<std::uint8_t>> kept_;
    int counts_[256] = {};
};

} // namespace zelvane::web::test
