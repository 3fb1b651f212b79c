// The room: seats and the full page, a dropped page's return, the door's checks, and faults of
// one session that leave the others drawing and nothing of their own behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "page_client.h"
#include "web_server.h"
#include "zelvane/test/processes.h"

namespace {

using namespace zelvane::web::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs a real server process in each test and drives it with PageClient, which plays the browser's
// side of the socket. The usual path is to start the server with few seats, bring clients to the
// menu with at_menu, disturb one of them, and wait with session_gone until its processes, folder
// and log entry show the end. draws then tells whether the others are still served. Sessions are
// looked up by the order they started in, so the order in which clients are opened matters. The
// list keeps ended sessions too.
const std::string kServer = std::string(ZELVANE_RUN_DIR) + "/zelvane-web";
const std::string kHost = "127.0.0.1";
// The scan code 0x39 is in the high byte and the character 0x20 in the low one, as the BIOS hands
// out keys.
constexpr std::uint16_t kSpace = 0x3920;

// A client at the menu: opened, token known, screen settled.
std::unique_ptr<PageClient> at_menu(WebServerProcess& server, PageClient::Options options = {}) {
    auto client = std::make_unique<PageClient>();
    int refused = 0;
    if (!client->open(kHost, server.port(), options, &refused)) {
        // ADD_FAILURE marks the test failed without stopping it, so a caller has to check the
        // pointer before using it.
        ADD_FAILURE() << "not admitted (status " << refused << "); the server's log:\n" << server.log();
        return nullptr;
    }
    client->key(kSpace); // skips the opening; the menu drops it as a stray key if the opening is over
    if (!client->settle(300ms, 10s)) {
        ADD_FAILURE() << "no menu (socket closed " << client->close_code() << "); the server's log:\n" << server.log();
        return nullptr;
    }
    return client;
}

// The pointer moved: a drawing session answers with a frame.
bool draws(PageClient& client, int x) {
    // Only the low byte of x is sent, so x must stay within 0 to 255; 256 would arrive as 0. Use a
    // position other than the last one, or the pointer has not moved.
    std::vector<std::uint8_t> move{'M', static_cast<std::uint8_t>(x), 0, 100, 0};
    if (!client.send_raw(move)) return false;
    return client.wait_frame(3s);
}

// Polls every 10 ms until the whole end is visible or the time is up, and returns false on
// timeout. The launcher's process id serves as its group's id, so helper processes left in the
// group count as well.
bool session_gone(const WebServerProcess& server, const StartedSession& session, std::chrono::milliseconds within) {
    return zelvane::test::wait_until(
        [&] {
            return group_gone(session.launcher) && !fs::exists(session.dir) && !server.ended(session.number).empty();
        },
        within, 10ms);
}

TEST(Room, AFullRoomRefusesTheNextLearnerWithItsPageUntilASeatIsFree) {
    WebServerProcess server(kServer, {"--sessions", "2"});
    ASSERT_TRUE(server.running());
    // The declarators run from left to right, so a holds the first session and b the second;
    // sessions()[0] below relies on it.
    auto a = at_menu(server), b = at_menu(server);
    ASSERT_TRUE(a && b);

    const HttpAnswer page = http_get(kHost, server.port(), "/");
    EXPECT_EQ(page.status, 503);
    EXPECT_NE(page.body.find("教室已满"), std::string::npos);
    EXPECT_NE(page.body.find("retry"), std::string::npos);
    const HttpAnswer health = http_get(kHost, server.port(), "/healthz");
    EXPECT_EQ(health.status, 503);
    EXPECT_NE(health.body.find("\"ready\":false"), std::string::npos);
    const HttpAnswer status = http_get(kHost, server.port(), "/status");
    EXPECT_EQ(status.status, 200);
    // The comma after the number keeps 2 from also matching 20 or 21.
    EXPECT_NE(status.body.find("\"sessions\":2,"), std::string::npos) << status.body;
    EXPECT_NE(status.body.find("\"free\":0,"), std::string::npos) << status.body;
    // With the closing brace the search finds only a figure of exactly zero, not a number that
    // merely starts with one.
    EXPECT_EQ(status.body.find("\"memory_bytes\":0}"), std::string::npos) << "the sessions' memory is counted";

    PageClient third;
    int refused = 0;
    EXPECT_FALSE(third.open(kHost, server.port(), {}, &refused));
    EXPECT_EQ(refused, 503);

    a->close();
    // The seat is free only once the session has ended, so the requests below must wait for that.
    ASSERT_TRUE(session_gone(server, server.sessions()[0], 2s));
    EXPECT_EQ(http_get(kHost, server.port(), "/").status, 200);
    EXPECT_EQ(http_get(kHost, server.port(), "/healthz").status, 200);
    // The client is a temporary and leaves at the end of this statement.
    EXPECT_TRUE(at_menu(server));
    EXPECT_TRUE(draws(*b, 50));
}

TEST(Room, PagesArrivingTogetherGetNoMoreSeatsThanThereAre) {
    WebServerProcess server(kServer, {"--sessions", "3"});
    ASSERT_TRUE(server.running());
    // More pages than seats: of 8 pages, 3 are let in and 5 must get a 503.
    constexpr int kPages = 8;
    std::vector<std::unique_ptr<PageClient>> pages;
    for (int i = 0; i < kPages; ++i)
        pages.push_back(std::make_unique<PageClient>());
    std::vector<int> refused(kPages, 0);
    // These are chars and not bools because vector<bool> packs its elements into shared words, and
    // threads writing neighbouring ones would race. Each thread writes only its own index, and the
    // vectors do not change size while the threads run.
    std::vector<char> admitted(kPages, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPages; ++i)
        threads.emplace_back([&, i] {
            // The frame is awaited only after a successful open, so a page counts as admitted when
            // its session really draws.
            admitted[i] = pages[i]->open(kHost, server.port(), {}, &refused[i]) && pages[i]->wait_frame(10s);
        });
    for (std::thread& t : threads)
        t.join();
    // Read only after every thread has been joined.
    EXPECT_EQ(std::count(admitted.begin(), admitted.end(), 1), 3) << server.log();
    EXPECT_EQ(std::count(refused.begin(), refused.end(), 503), kPages - 3);
    EXPECT_EQ(server.sessions().size(), 3u);
}

TEST(Room, ADroppedPageReturnsToItsSessionWithItsTokenAndOnlyWithIt) {
    WebServerProcess server(kServer, {"--sessions", "1", "--hold-seconds", "2"});
    ASSERT_TRUE(server.running());
    auto page = at_menu(server);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->token().size(), 32u);
    // Taken before the page drops, to compare with the picture the returning page is given.
    const std::uint64_t menu = page->picture_hash();
    const std::string token = page->token();
    page->vanish();
    // The server has to notice the loss first; until then the session still has its page and the
    // checks below would test something else.
    ASSERT_TRUE(server.wait_log("lost its page", 3s));
    EXPECT_EQ(server.log().find(token), std::string::npos) << "the token is never logged";

    // the seat stays taken for the page: a newcomer is refused, a stranger's token too
    PageClient newcomer;
    int refused = 0;
    EXPECT_FALSE(newcomer.open(kHost, server.port(), {}, &refused));
    EXPECT_EQ(refused, 503);
    PageClient stranger;
    PageClient::Options guess;
    // It has the same length as a real token, so it is the value that must be refused and not the
    // form.
    guess.protocol = "zelvane.resume." + std::string(32, 'a');
    EXPECT_FALSE(stranger.open(kHost, server.port(), guess, &refused));

    PageClient back;
    PageClient::Options resume;
    resume.protocol = "zelvane.resume." + token;
    ASSERT_TRUE(back.open(kHost, server.port(), resume));
    ASSERT_TRUE(back.settle(300ms, 5s));
    EXPECT_EQ(back.picture_hash(), menu) << "the whole picture again, where it was";
    EXPECT_NE(back.token(), token) << "every return gets a new token";
    // The return took up the old session and started no second one.
    EXPECT_EQ(server.sessions().size(), 1u);
    EXPECT_TRUE(draws(back, 60));

    // dropped again and not back in time: the session ends as a closed tab does
    back.vanish();
    // The wait is longer than the 2 seconds the seat is held, which have to pass before the
    // session ends.
    ASSERT_TRUE(session_gone(server, server.sessions()[0], 5s));
    EXPECT_NE(server.ended(1).find("the page did not return"), std::string::npos) << server.ended(1);
}

// The network threads of the server, by the names they carry.
int net_threads_of(pid_t server) {
    // Linux lists a process's threads under /proc/PID/task, each with its name in comm. The kernel
    // keeps at most 15 characters of a name, and the 12 of the prefix fit. A thread that ends
    // during the scan leaves the name empty and is not counted.
    int count = 0;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(server) + "/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("zelvane-net-", 0) == 0) ++count;
    }
    return count;
}

TEST(Room, SessionsOnTwoNetworkThreadsEachTakeTheirReturningPageBack) {
    WebServerProcess server(kServer, {"--sessions", "2", "--net-threads", "2", "--hold-seconds", "5"});
    ASSERT_TRUE(server.running());
    EXPECT_EQ(net_threads_of(server.pid()), 2);
    // a new session goes to the thread with the fewest: the two are on one thread each, and a
    // returning page, let in by the server's thread, moves to its own session's
    auto a = at_menu(server), b = at_menu(server);
    ASSERT_TRUE(a && b);
    // Sessions are numbered from 1 in the order they started, so the increment below pairs a with
    // session 1 and b with session 2.
    int number = 0;
    // The loop goes over pointers so that the returned client can replace the old one in a and b
    // themselves.
    for (auto* page : {&a, &b}) {
        const std::string token = (*page)->token();
        const std::uint64_t menu = (*page)->picture_hash();
        (*page)->vanish();
        ASSERT_TRUE(server.wait_log("session " + std::to_string(++number) + " lost its page", 3s));
        auto back = std::make_unique<PageClient>();
        PageClient::Options resume;
        resume.protocol = "zelvane.resume." + token;
        ASSERT_TRUE(back->open(kHost, server.port(), resume)) << server.log();
        ASSERT_TRUE(back->settle(300ms, 5s));
        EXPECT_EQ(back->picture_hash(), menu);
        EXPECT_TRUE(draws(*back, 70));
        *page = std::move(back);
    }
    // a came back first; it must still draw after b has changed sockets too.
    EXPECT_TRUE(draws(*a, 80));
    EXPECT_EQ(server.sessions().size(), 2u);
}

TEST(Room, ASessionWithoutInputForItsIdleTimeEndsAndTellsItsPageWhy) {
    WebServerProcess server(kServer, {"--sessions", "2", "--idle-seconds", "2"});
    ASSERT_TRUE(server.running());
    auto idle = at_menu(server), busy = at_menu(server);
    ASSERT_TRUE(idle && busy);
    // Kept from the start, so that the end of this session can still be checked after the loop.
    const StartedSession idle_session = server.sessions()[0];
    // the busy learner moves the pointer every half second; the idle one does nothing
    const auto until = std::chrono::steady_clock::now() + 4s;
    // The position alternates between 100 and 120, so each message is a real move.
    int x = 0;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(draws(*busy, 100 + (x++ % 2) * 20)) << server.log();
        // Sends no input but keeps reading for half a second, which also paces the loop. Over 4
        // seconds the idle session passes its limit of 2 while the busy one never comes near it.
        idle->run_until([] { return false; }, 500ms);
    }
    EXPECT_TRUE(session_gone(server, idle_session, 3s)) << server.log();
    EXPECT_NE(server.ended(idle_session.number).find("idle"), std::string::npos) << server.ended(idle_session.number);
    // Codes from 4000 to 4999 are left by the WebSocket protocol for an application's own use.
    EXPECT_EQ(idle->close_code(), 4408) << "the page is told that its session ended for want of input";
    EXPECT_TRUE(server.ended(server.sessions()[1].number).empty()) << "the busy session goes on";
    EXPECT_TRUE(draws(*busy, 150));
}

struct OriginCase {
    const char* name;
    std::string origin; // "HOST" stands for the server's own host and port
    bool accepted;
};

void PrintTo(const OriginCase& c, std::ostream* os) {
    *os << c.name;
}

class RoomOrigin : public testing::TestWithParam<OriginCase> {};

TEST_P(RoomOrigin, UpgradesComeOnlyFromThePagesOwnOrigin) {
    // One server is shared by all the cases and started by the first. Three cases are admitted, so
    // four seats are enough even if an earlier session has not finished ending; a full room cannot
    // stand in for the origin check.
    static WebServerProcess server(kServer, {"--sessions", "4"});
    ASSERT_TRUE(server.running());
    std::string origin = GetParam().origin;
    if (const auto at = origin.find("HOST"); at != std::string::npos)
        origin.replace(at, 4, kHost + ":" + std::to_string(server.port()));
    PageClient client;
    PageClient::Options options;
    options.origin = origin;
    int refused = 0;
    EXPECT_EQ(client.open(kHost, server.port(), options, &refused), GetParam().accepted);
    if (!GetParam().accepted) {
        // 403 and not 503: the page is turned away for its origin, not for want of a seat.
        EXPECT_EQ(refused, 403);
    }
    client.close();
}

// A client that is not a browser usually sends no Origin and is let in. Browsers send the word
// null for an origin they do not disclose, and that counts as foreign. The same host on another
// port is a different origin.
INSTANTIATE_TEST_SUITE_P(Origins, RoomOrigin,
                         testing::Values(OriginCase{"none_a_tool", "", true},
                                         OriginCase{"own_page", "http://HOST", true},
                                         OriginCase{"own_page_https", "https://HOST", true},
                                         OriginCase{"another_site", "http://evil.example", false},
                                         OriginCase{"same_host_other_port", "http://127.0.0.1:1", false},
                                         OriginCase{"null_origin", "null", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fault in the victim's session: it ends (or never starts); the bystanders keep drawing.
struct FaultCase {
    const char* name;
    void (*cause)(PageClient& victim, const StartedSession& session, unsigned short port);
    // A fragment of the server's own account of the end. It ties each fault to its reason, so a
    // session that ends for some other cause fails the test.
    const char* ended_by; // how the server says the victim's session ended
};

// SIGKILL cannot be caught, so the launcher gets no chance to tidy up and the server has to do it.
void kill_program(PageClient&, const StartedSession& session, unsigned short) {
    kill(session.launcher, SIGKILL);
}
void vanish(PageClient& victim, const StartedSession&, unsigned short) {
    victim.vanish();
}
// Each message is well formed; only their number is at fault. The results of send_raw are ignored
// because the server may close the socket partway through.
void flood(PageClient& victim, const StartedSession&, unsigned short) {
    for (int i = 0; i < 5000; ++i)
        victim.send_raw({'M', static_cast<std::uint8_t>(i), 0, 10, 0});
}
// 10u << 20 is 10485760 bytes. The first byte is that of a valid move, so the size is what the
// server must object to.
void huge(PageClient& victim, const StartedSession&, unsigned short) {
    victim.send_raw(std::vector<std::uint8_t>(10u << 20, 'M'));
}
// Short and sent once, so neither size nor rate can be the reason for the end.
void malformed(PageClient& victim, const StartedSession&, unsigned short) {
    victim.send_raw({'Q', 1, 2});
}

const FaultCase kFaults[] = {
    {"program_killed", kill_program, "the launcher ended"},  {"client_vanished", vanish, "the page did not return"},
    {"message_flood", flood, "a flood of messages"},         {"message_of_10_MB", huge, "a message too big"},
    {"malformed_message", malformed, "a malformed message"},
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class RoomFault : public testing::TestWithParam<FaultCase> {};

TEST_P(RoomFault, TouchesOnlyItsOwnSessionAndLeavesNothingBehind) {
    // The hold is cut to 1 second so that the vanished client's session ends well within the 5
    // seconds allowed below.
    WebServerProcess server(kServer, {"--sessions", "3", "--hold-seconds", "1"});
    ASSERT_TRUE(server.running());
    // Opened and checked before the bystanders, which makes it the first session in the list.
    auto victim = at_menu(server);
    ASSERT_TRUE(victim);
    auto left = at_menu(server), right = at_menu(server);
    ASSERT_TRUE(left && right);
    const StartedSession session = server.sessions()[0];
    GetParam().cause(*victim, session, server.port());
    ASSERT_TRUE(session_gone(server, session, 5s)) << server.log();
    EXPECT_NE(server.ended(session.number).find(GetParam().ended_by), std::string::npos)
        << server.ended(session.number);
    EXPECT_TRUE(draws(*left, 70));
    EXPECT_TRUE(draws(*right, 80));
    // Three sessions were started in all: the victim's was not replaced and the bystanders did not
    // need new ones.
    EXPECT_EQ(server.sessions().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Faults, RoomFault, testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Room, AMalformedUpgradeTouchesNoSession) {
    WebServerProcess server(kServer, {"--sessions", "2"});
    ASSERT_TRUE(server.running());
    auto page = at_menu(server);
    ASSERT_TRUE(page);
    // The requests go over a plain TCP socket, since PageClient would send a proper upgrade.
    for (const std::string& request : std::vector<std::string>{
             "GET /ws HTTP/1.1\r\nHost: x\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n\r\n", // no key, no version
             "GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 99\r\n"
             "Sec-WebSocket-Key: !!\r\n\r\n",
             "GET /ws HTTP/1.1\r\nHost: x\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nX: " +
                 std::string(40000, 'x') + "\r\n\r\n",
             "\x16\x03\x01\x02garbage\r\n\r\n"}) {
        boost::asio::io_context io;
        boost::asio::ip::tcp::socket socket(io);
        socket.connect({boost::asio::ip::make_address(kHost), server.port()});
        boost::system::error_code ec;
        // The error code overload does not throw: the server may close the connection while the
        // long header is still being written.
        boost::asio::write(socket, boost::asio::buffer(request), ec);
        char answer[512];
        // Waits until the server has answered or closed the connection, so each request has been
        // dealt with before the next one.
        socket.read_some(boost::asio::buffer(answer), ec); // an HTTP error or the end
    }
    EXPECT_TRUE(draws(*page, 90));
    EXPECT_EQ(server.sessions().size(), 1u);
    // A session started late by one of the requests would show up after this pause, so the count
    // is taken twice.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server.sessions().size(), 1u);
}

TEST(Room, ASessionsProgramsRunConfinedAndLimited) {
    WebServerProcess server(kServer, {"--sessions", "1"});
    ASSERT_TRUE(server.running());
    auto page = at_menu(server);
    ASSERT_TRUE(page);
    const StartedSession session = server.sessions()[0];
    // /proc shows the environment the program was started with, its entries separated by zero
    // bytes rather than newlines.
    std::ifstream environ_file("/proc/" + std::to_string(session.launcher) + "/environ");
    std::stringstream environ_text;
    environ_text << environ_file.rdbuf();
    std::string confine;
    for (std::string entry; std::getline(environ_text, entry, '\0');)
        if (entry.rfind("ZELVANE_CONFINE=", 0) == 0) confine = entry.substr(16);
    // The value is two folders joined by a colon: the session's own, then the one with the
    // programs. Were the variable absent, both parts would come out empty and the comparisons
    // would fail without throwing, because npos + 1 wraps to 0.
    EXPECT_EQ(confine.substr(0, confine.find(':')), session.dir);
    // The path is compared in its canonical form, with symbolic links resolved.
    EXPECT_EQ(confine.substr(confine.find(':') + 1), fs::canonical(ZELVANE_RUN_DIR).string());

    std::ifstream limits_file("/proc/" + std::to_string(session.launcher) + "/limits");
    std::stringstream limits;
    limits << limits_file.rdbuf();
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // 1073741824 bytes is 1 GiB. Sanitizers reserve far more address space than that for their
    // shadow memory, so the check is left out of such builds. The spaces follow the column layout
    // of /proc/PID/limits.
    EXPECT_NE(limits.str().find("Max address space         1073741824"), std::string::npos) << limits.str();
#endif
    EXPECT_NE(limits.str().find("Max open files            256"), std::string::npos) << limits.str();
    // The launcher leads its own process group; session_gone depends on this when it passes the
    // launcher's id as the group's.
    EXPECT_EQ(getpgid(session.launcher), session.launcher);
}

} // namespace
