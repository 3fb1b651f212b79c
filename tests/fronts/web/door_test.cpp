// The door against crafted traffic: the names the server answers to (a page of a website whose
// name was rebound to the server's address is refused), resume tokens that are not tokens, and a
// page that breaks the WebSocket protocol or closes and drops: its socket is closed at once and
// its session ends as a closed tab, its seat free for the next learner.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

#include "page_client.h"
#include "web_server.h"

namespace {

using namespace zelvane::web::test;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

const std::string kServer = std::string(ZELVANE_RUN_DIR) + "/zelvane-web";

// One frame as a page sends it, masked (with a mask of zeros, so the payload reads as it is).
Bytes frame(std::uint8_t first, const Bytes& payload, bool masked = true) {
    Bytes f{first, static_cast<std::uint8_t>((masked ? 0x80 : 0) | payload.size())};
    if (masked) f.insert(f.end(), 4, 0);
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

// A connection of our own making: a request, then whatever bytes the case sends.
class RawClient {
  public:
    explicit RawClient(unsigned short port) : socket_(io_) {
        socket_.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    }
    // Sends the request and reads the answer's head; its status (0: none).
    int request(const std::string& text) {
        boost::system::error_code ec;
        boost::asio::write(socket_, boost::asio::buffer(text), ec);
        std::string head;
        char c = 0;
        while (head.find("\r\n\r\n") == std::string::npos && readable(5s) &&
               socket_.read_some(boost::asio::buffer(&c, 1), ec) == 1)
            head += c;
        return head.size() > 12 ? std::stoi(head.substr(9, 3)) : 0;
    }
    void send(const Bytes& bytes) {
        boost::system::error_code ec;
        boost::asio::write(socket_, boost::asio::buffer(bytes), ec);
    }
    // Reads until the server closes the connection; false when it has not within `within`.
    bool closed_by_server(std::chrono::milliseconds within) {
        const auto until = Clock::now() + within;
        char buffer[512];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0 || !readable(left)) return false;
            boost::system::error_code ec;
            socket_.read_some(boost::asio::buffer(buffer), ec);
            if (ec) return true;
        }
    }
    // Reads the server's frames until its close frame; false when none came within `within`.  A
    // page that resets right after its close frame must know the server has read that frame: a
    // reset throws away what the server had not read yet.
    bool reads_close_frame(std::chrono::milliseconds within) {
        const auto until = Clock::now() + within;
        auto take = [&](std::size_t count, Bytes& out) {
            out.resize(count);
            std::size_t got = 0;
            while (got < count) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
                if (left.count() <= 0 || !readable(left)) return false;
                boost::system::error_code ec;
                got += socket_.read_some(boost::asio::buffer(out.data() + got, count - got), ec);
                if (ec) return false;
            }
            return true;
        };
        for (Bytes head, more, payload;;) {
            if (!take(2, head)) return false;
            std::uint64_t length = head[1] & 0x7F;
            if (length >= 126) {
                if (!take(length == 126 ? 2 : 8, more)) return false;
                length = 0;
                for (std::uint8_t b : more)
                    length = length << 8 | b;
            }
            if ((head[0] & 0x0F) == 0x8) return true;
            if (!take(static_cast<std::size_t>(length), payload)) return false;
        }
    }
    // Gone without a word: a reset, not a close.
    void reset() {
        const linger now{1, 0};
        setsockopt(socket_.native_handle(), SOL_SOCKET, SO_LINGER, &now, sizeof now);
        boost::system::error_code ec;
        socket_.close(ec);
    }

  private:
    bool readable(std::chrono::milliseconds within) {
        pollfd p{socket_.native_handle(), POLLIN, 0};
        return poll(&p, 1, static_cast<int>(within.count())) > 0;
    }
    boost::asio::io_context io_;
    boost::asio::ip::tcp::socket socket_;
};

std::string upgrade(const std::string& host, const std::string& origin, const std::string& protocol = "") {
    std::string text = "GET /ws?nosound HTTP/1.1\r\nHost: " + host +
                       "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                       "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits\r\n";
    if (!origin.empty()) text += "Origin: " + origin + "\r\n";
    if (!protocol.empty()) text += "Sec-WebSocket-Protocol: " + protocol + "\r\n";
    return text + "\r\n";
}

struct DoorCase {
    const char* name;
    const char* host;               // "PORT" stands for the server's port
    const char* origin;             // the same; empty: none
    const char* protocol;           // Sec-WebSocket-Protocol, or empty
    bool page;                      // a plain request for the page, not an upgrade
    int status;                     // the answer to the request
    Bytes frames = {};              // sent once upgraded
    bool drop = false;              // then the connection reset without a close
    const char* ended_by = nullptr; // how the session ends, at once
    friend std::ostream& operator<<(std::ostream& os, const DoorCase& c) { return os << c.name; }
};

std::string with_port(std::string text, unsigned short port) {
    if (const auto at = text.find("PORT"); at != std::string::npos) text.replace(at, 4, std::to_string(port));
    return text;
}

class Door : public testing::TestWithParam<DoorCase> {};

TEST_P(Door, AnswersCraftedTrafficAtOnce) {
    static WebServerProcess server(kServer, {"--sessions", "8"});
    ASSERT_TRUE(server.running());
    const DoorCase& c = GetParam();
    const auto before = server.sessions().size();
    RawClient client(server.port());
    const std::string host = with_port(c.host, server.port());
    const std::string request = c.page ? "GET / HTTP/1.1\r\nHost: " + host + "\r\n\r\n"
                                       : upgrade(host, with_port(c.origin, server.port()), c.protocol);
    ASSERT_EQ(client.request(request), c.status) << server.log();
    if (c.status == 200) return;
    if (c.status != 101) {
        EXPECT_TRUE(client.closed_by_server(2s)) << "a refused request keeps no connection";
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(server.sessions().size(), before) << "no session for a refused request";
        return;
    }
    ASSERT_TRUE(server.wait_log("session " + std::to_string(before + 1) + " started", 10s)) << server.log();
    if (!c.ended_by) return;
    client.send(c.frames);
    if (c.drop) {
        ASSERT_TRUE(client.reads_close_frame(2s)) << "the server did not answer the close frame";
        client.reset();
    } else {
        EXPECT_TRUE(client.closed_by_server(2s)) << "the socket was left open";
    }
    const int number = server.sessions().back().number;
    ASSERT_TRUE(server.wait_log("session " + std::to_string(number) + " ended", 3s))
        << "the session is still held; the server's log:\n"
        << server.log();
    EXPECT_NE(server.ended(number).find(c.ended_by), std::string::npos) << server.ended(number);
}

const Bytes kClick{'D', 0, 64, 0, 100, 0};

INSTANTIATE_TEST_SUITE_P(
    Traffic, Door,
    testing::Values(DoorCase{"RebindingUpgrade", "evil.example:PORT", "http://evil.example:PORT", "", false, 403},
                    DoorCase{"RebindingPage", "evil.example:PORT", "", "", true, 403},
                    DoorCase{"NoHost", "", "", "", true, 403},
                    DoorCase{"PageByLocalhost", "LOCALHOST:PORT", "", "", true, 200},
                    DoorCase{"UpgradeByLocalhost", "localhost:PORT", "http://localhost:PORT", "", false, 101},
                    DoorCase{"UpgradeByAddress", "127.0.0.1:PORT", "http://127.0.0.1:PORT", "", false, 101},
                    DoorCase{"TokenTooShort", "127.0.0.1:PORT", "", "zelvane.resume.abc", false, 400},
                    DoorCase{"TokenNotHex", "127.0.0.1:PORT", "", "zelvane.resume.ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ",
                             false, 400},
                    DoorCase{"GarbageDeflate", "127.0.0.1:PORT", "", "", false, 101,
                             frame(0xC2, {0xFF, 0xFF, 0xFF, 0xFF, 0x13}), false, "a protocol error"},
                    DoorCase{"UnmaskedFrame", "127.0.0.1:PORT", "", "", false, 101, frame(0x82, kClick, false), false,
                             "a protocol error"},
                    DoorCase{"ReservedOpcode", "127.0.0.1:PORT", "", "", false, 101, frame(0x83, kClick), false,
                             "a protocol error"},
                    DoorCase{"CloseThenDrop", "127.0.0.1:PORT", "", "", false, 101, frame(0x88, {0x03, 0xE8}), true,
                             "closed by the page"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A server told its names answers to them, letter case and a final dot aside, and to addresses.
TEST(DoorNames, ANamedServerAnswersToItsNamesAndAddressesOnly) {
    WebServerProcess server(kServer,
                            {"--sessions", "1", "--host", "classroom.test", "--host", "Zelvane.School.Example"});
    ASSERT_TRUE(server.running());
    const std::string port = ":" + std::to_string(server.port());
    for (const auto& [host, status] : std::vector<std::pair<std::string, int>>{{"classroom.test" + port, 200},
                                                                               {"CLASSROOM.test." + port, 200},
                                                                               {"zelvane.school.example", 200},
                                                                               {"127.0.0.1" + port, 200},
                                                                               {"[::1]" + port, 200},
                                                                               {"evil.example" + port, 403},
                                                                               {"classroom.test.evil.example", 403},
                                                                               {"classroom.test:80x", 403}}) {
        RawClient client(server.port());
        EXPECT_EQ(client.request("GET / HTTP/1.1\r\nHost: " + host + "\r\n\r\n"), status) << host;
    }
}

std::unique_ptr<PageClient> open_page(WebServerProcess& server, const std::string& protocol = "") {
    auto page = std::make_unique<PageClient>();
    PageClient::Options options;
    options.protocol = protocol;
    int refused = 0;
    if (!page->open("127.0.0.1", server.port(), options, &refused) || !page->wait_frame(10s)) {
        ADD_FAILURE() << "no session (refused " << refused << "); the server's log:\n" << server.log();
        return nullptr;
    }
    return page;
}

// A token replayed while its page is still there: the first page is told that its lesson went on
// elsewhere before the second page gets the session, under a new token; the old one opens nothing.
TEST(DoorTokens, ASecondPageTakesTheSessionOnlyOnceTheFirstIsTold) {
    WebServerProcess server(kServer, {"--sessions", "2"});
    ASSERT_TRUE(server.running());
    auto first = open_page(server);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->run_until([&] { return !first->token().empty(); }, 5s));
    const std::string old_token = first->token();

    auto second = open_page(server, "zelvane.resume." + old_token);
    ASSERT_TRUE(second);
    first->run_until([] { return false; }, 3s); // reads until its socket ends
    EXPECT_EQ(first->close_code(), 4409) << "the first page is told where its lesson went";
    ASSERT_TRUE(second->run_until([&] { return !second->token().empty(); }, 5s));
    EXPECT_NE(second->token(), old_token) << "a return gets a new token";
    EXPECT_EQ(server.sessions().size(), 1u);
    EXPECT_TRUE(server.wait_log("went on in another page", 3s)) << server.log();

    // the old token has had its day; the new one returns
    PageClient replay;
    PageClient::Options old;
    old.protocol = "zelvane.resume." + old_token;
    if (replay.open("127.0.0.1", server.port(), old)) {
        replay.run_until([] { return false; }, 2s);
        EXPECT_EQ(replay.close_code(), 4404) << "no session for a token that was replaced";
    }
    const std::string new_token = second->token();
    second->vanish();
    ASSERT_TRUE(server.wait_log("lost its page", 3s));
    auto third = open_page(server, "zelvane.resume." + new_token);
    ASSERT_TRUE(third);
    EXPECT_EQ(server.sessions().size(), 1u);
}

} // namespace

namespace {

// The page's liveness: every ping is answered, on a still screen too, and a ping is no input.
TEST(DoorPing, EveryPingIsAnsweredAndIsNoInput) {
    WebServerProcess server(kServer, {"--sessions", "1", "--idle-seconds", "3"});
    ASSERT_TRUE(server.running());
    auto page = open_page(server);
    ASSERT_TRUE(page);
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(page->send_raw({'L'}));
        EXPECT_TRUE(page->run_until([&] { return page->pongs() == i; }, 2s)) << "ping " << i;
    }
    page->run_until([] { return false; }, 5s); // pings alone: the session ends idle all the same
    EXPECT_EQ(page->close_code(), 4408) << server.log();
}

} // namespace
