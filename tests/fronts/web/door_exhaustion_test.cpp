// The door at Debian's usual limit of 1024 open files with more idle connections than that: the
// connections that waited longest are dropped, the door does not spin on its failing accept, and
// a new learner still gets the page and a session.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <filesystem>
#include <istream>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "nginx_front.h"
#include "page_client.h"
#include "session_limits.h"
#include "web_server.h"

namespace {

using namespace zelvane::web::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kServer = std::string(ZELVANE_RUN_DIR) + "/zelvane-web";
constexpr int kIdleConnections = 1100;

struct Limit {
    const char* name;
    unsigned files; // the server's limit of open files
    friend std::ostream& operator<<(std::ostream& os, const Limit& l) { return os << l.name; }
};

class DoorExhaustion : public testing::TestWithParam<Limit> {};

// At 1024 the caps on waiting connections keep descriptors free; at 40 even the caps are more
// than the server has, and the door runs out: it drops the oldest waiting connection, tells one
// at the door that it is busy and waits a moment before it accepts again.
TEST_P(DoorExhaustion, NewLearnersGetInPastMoreIdleConnectionsThanDescriptors) {
    const unsigned kServerFiles = GetParam().files;
    rlimit ours{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &ours), 0);
    if (ours.rlim_max < kIdleConnections + 200) GTEST_SKIP() << "this test needs 1300 open files of its own";
    ours.rlim_cur = ours.rlim_max;
    setrlimit(RLIMIT_NOFILE, &ours);

    WebServerProcess server(kServer, {"--sessions", "2"}, kServerFiles);
    ASSERT_TRUE(server.running()) << server.log();
    boost::asio::io_context io;
    std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> idle;
    const boost::asio::ip::tcp::endpoint door(boost::asio::ip::make_address("127.0.0.1"), server.port());
    for (int i = 0; i < kIdleConnections; ++i) {
        auto socket = std::make_unique<boost::asio::ip::tcp::socket>(io);
        boost::system::error_code ec;
        socket->connect(door, ec);
        if (!ec) idle.push_back(std::move(socket));
    }
    ASSERT_GT(idle.size(), kServerFiles) << "the idle connections outnumber the server's descriptors";

    // the door neither spins on the accept that fails nor gives up
    const double cpu_before = zelvane::web::process_cpu_seconds(server.pid());
    std::this_thread::sleep_for(2s);
    const double cpu = zelvane::web::process_cpu_seconds(server.pid()) - cpu_before;
    EXPECT_LT(cpu, 0.5) << "the server used " << cpu << " s of CPU in 2 s with nothing to do";

    const auto asked = Clock::now();
    const HttpAnswer page = http_get("127.0.0.1", server.port(), "/");
    const double answered_in = std::chrono::duration<double>(Clock::now() - asked).count();
    EXPECT_EQ(page.status, 200) << server.log();
    EXPECT_LT(answered_in, 5.0) << "the page came after " << answered_in << " s";
    std::printf("the page came %.3f s after it was asked for past %zu idle connections\n", answered_in, idle.size());

    PageClient learner;
    ASSERT_TRUE(learner.open("127.0.0.1", server.port(), {})) << server.log();
    EXPECT_TRUE(learner.wait_frame(10s)) << "the new learner's session draws; the server's log:\n" << server.log();
}

INSTANTIATE_TEST_SUITE_P(Limits, DoorExhaustion, testing::Values(Limit{"Debian1024", 1024}, Limit{"Tiny40", 40}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using TlsStream = ssl::stream<asio::ip::tcp::socket>;

// Connections to port that do the TLS handshake (or not) and then say nothing, each started
// before the last is through; returned once every handshake has ended one way or the other, so
// that the server has nothing left to do for them.
std::vector<std::unique_ptr<TlsStream>> quiet_connections(asio::io_context& io, ssl::context& context,
                                                          unsigned short port, int count, bool handshake) {
    const asio::ip::tcp::endpoint door(asio::ip::make_address("127.0.0.1"), port);
    std::vector<std::unique_ptr<TlsStream>> streams;
    int handshaking = 0;
    for (int i = 0; i < count; ++i) {
        auto stream = std::make_unique<TlsStream>(io, context);
        boost::system::error_code ec;
        stream->next_layer().connect(door, ec);
        if (ec) continue;
        if (handshake) {
            ++handshaking;
            stream->async_handshake(ssl::stream_base::client,
                                    [&handshaking](boost::system::error_code) { --handshaking; });
        }
        streams.push_back(std::move(stream));
    }
    // a loaded machine under the sanitizers takes many seconds for a thousand handshakes
    const auto deadline = Clock::now() + 60s;
    io.run_for(1s);
    while (handshaking > 0 && Clock::now() < deadline)
        io.run_for(100ms);
    return streams;
}

// The status of GET / over TLS, 0 when none came within the time.
int https_status(unsigned short port, std::chrono::seconds within) {
    asio::io_context io;
    ssl::context context(ssl::context::tls_client);
    context.set_verify_mode(ssl::verify_none);
    TlsStream stream(io, context);
    const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    asio::streambuf answer;
    int status = 0;
    using boost::system::error_code;
    const asio::ip::tcp::endpoint door(asio::ip::make_address("127.0.0.1"), port);
    stream.next_layer().async_connect(door, [&](error_code ec) {
        if (ec) return;
        stream.async_handshake(ssl::stream_base::client, [&](error_code ec) {
            if (ec) return;
            asio::async_write(stream, asio::buffer(request), [&](error_code ec, std::size_t) {
                if (ec) return;
                asio::async_read_until(stream, answer, "\r\n", [&](error_code ec, std::size_t) {
                    if (ec) return;
                    std::istream line(&answer);
                    std::string version;
                    line >> version >> status;
                });
            });
        });
    });
    io.run_for(within);
    return status;
}

struct Quiet {
    const char* name;
    bool handshake; // whether the quiet connections did the TLS handshake before falling silent
    friend std::ostream& operator<<(std::ostream& os, const Quiet& q) { return os << q.name; }
};

class TlsDoorExhaustion : public testing::TestWithParam<Quiet> {};

// Over TLS a connection holds its descriptors from the moment it is accepted, before it has said
// a word, and a connection through its handshake holds three (its socket and the pair that
// carries its plain bytes to the door): both count against the caps.
TEST_P(TlsDoorExhaustion, NewLearnersGetThePagePastQuietConnections) {
    rlimit ours{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &ours), 0);
    if (ours.rlim_max < kIdleConnections + 200) GTEST_SKIP() << "this test needs 1300 open files of its own";
    ours.rlim_cur = ours.rlim_max;
    setrlimit(RLIMIT_NOFILE, &ours);
    std::string pattern = (std::filesystem::temp_directory_path() / "zelvane-tls-door-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(pattern.data());
    ASSERT_TRUE(write_test_certificate(dir));
    WebServerProcess server(
        kServer,
        {"--sessions", "2", "--tls-cert", (dir / "zelvane.crt").string(), "--tls-key", (dir / "zelvane.key").string()},
        1024);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(server.running()) << server.log();

    asio::io_context io;
    ssl::context context(ssl::context::tls_client);
    context.set_verify_mode(ssl::verify_none);
    const auto quiet = quiet_connections(io, context, server.port(), kIdleConnections, GetParam().handshake);
    ASSERT_GT(quiet.size(), 1024u) << "the quiet connections outnumber the server's descriptors";

    const double cpu_before = zelvane::web::process_cpu_seconds(server.pid());
    std::this_thread::sleep_for(2s);
    const double cpu = zelvane::web::process_cpu_seconds(server.pid()) - cpu_before;
    EXPECT_LT(cpu, 0.5) << "the server used " << cpu << " s of CPU in 2 s with nothing to do";

    const auto asked = Clock::now();
    EXPECT_EQ(https_status(server.port(), 10s), 200) << server.log();
    const double answered_in = std::chrono::duration<double>(Clock::now() - asked).count();
    EXPECT_LT(answered_in, 5.0) << "the page came after " << answered_in << " s";
    std::printf("the page came %.3f s after it was asked for over TLS past %zu quiet connections\n", answered_in,
                quiet.size());
}

INSTANTIATE_TEST_SUITE_P(Connections, TlsDoorExhaustion,
                         testing::Values(Quiet{"SilentFromTheStart", false}, Quiet{"SilentAfterTheHandshake", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
