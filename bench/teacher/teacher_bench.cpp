// The teacher's page's cost.  Fifty learners (small WebSocket clients) wait at the menu; the
// server's CPU per session at rest is measured without a teacher, then with a teacher's room
// socket open (the class and every thumbnail).  Then one learner clicks through the
// demonstration once a second, and the bytes that reach the teacher on the wire (the kernel's
// count of the socket) are measured for the room socket (that seat's thumbnails) and for a socket
// watching that screen, beside the bytes the learner's own page gets.  With --results URI (a
// PostgreSQL database), the servers' writes there while the room rests: transactions a second,
// from the database's own count.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <libpq-fe.h>

#include "beast_names.h"
#include "page_client.h"
#include "protocol.h"
#include "web_server.h"
#include "zelvane/test/bench_line.h"
#include "zelvane/test/processes.h"
#include "zelvane/test/procfs.h"

std::uint64_t wire_bytes_received(int fd);

namespace {

using namespace zelvane::web;
using namespace zelvane::web::test;

const std::string kHost = "127.0.0.1";
const std::string kKey = "bench-teacher-key-0123456789";
constexpr std::uint16_t kEsc = 0x011B;

using zelvane::test::bench_line;

// The processor seconds of the server's every thread and of every process of its sessions'
// groups, from the scheduler's count (schedstat), which misses no short wake-up.
double cpu_seconds(pid_t server, const std::vector<StartedSession>& sessions) {
    double cpu = zelvane::test::cpu_seconds(server);
    for (const auto& s : sessions)
        for (pid_t pid : zelvane::test::live_processes(s.launcher))
            cpu += zelvane::test::cpu_seconds(pid);
    return cpu;
}

// A socket of the teacher's: reads every message (answering a frame with "drawn" when asked to)
// and tells the bytes the kernel has received on it.
class TeacherSocket {
  public:
    TeacherSocket(unsigned short port, const std::string& target, bool answer_frames) : ws_(io_) {
        websocket::permessage_deflate deflate;
        deflate.client_enable = true;
        ws_.set_option(deflate);
        beast::get_lowest_layer(ws_).connect(tcp::endpoint(asio::ip::make_address(kHost), port));
        ws_.handshake(kHost + ":" + std::to_string(port), target);
        thread_ = std::thread([this, answer_frames] {
            beast::flat_buffer buffer;
            for (;;) {
                beast::error_code ec;
                ws_.read(buffer, ec);
                if (ec) return;
                const bool frame =
                    buffer.size() > 0 && *static_cast<const std::uint8_t*>(buffer.cdata().data()) == kFrameMessage;
                buffer.consume(buffer.size());
                ++messages_;
                if (frame && answer_frames) {
                    const std::uint8_t drawn[] = {kDrawnMessage};
                    ws_.binary(true);
                    ws_.write(asio::buffer(drawn), ec);
                }
            }
        });
    }
    ~TeacherSocket() {
        beast::error_code ec;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
        if (thread_.joinable()) thread_.join();
    }
    std::uint64_t wire_bytes() { return wire_bytes_received(beast::get_lowest_layer(ws_).socket().native_handle()); }
    int messages() const { return messages_; }

  private:
    asio::io_context io_;
    websocket::stream<beast::tcp_stream> ws_;
    std::thread thread_;
    std::atomic<int> messages_{0};
};

// The database's count of committed transactions so far, or -1.
double commits(const std::string& uri) {
    PGconn* db = PQconnectdb(uri.c_str());
    double n = -1;
    if (PQstatus(db) == CONNECTION_OK) {
        PGresult* r = PQexec(db, "SELECT xact_commit FROM pg_stat_database WHERE datname = current_database()");
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) n = std::atof(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
    PQfinish(db);
    return n;
}

bool all_at_menu(unsigned short port, int learners) {
    const std::string body = http_get(kHost, port, "/teacher/class.json?key=" + kKey).body;
    int menus = 0;
    for (auto at = body.find("\"lesson\":\"menu\""); at != std::string::npos;
         at = body.find("\"lesson\":\"menu\"", at + 1))
        ++menus;
    return menus == learners;
}

// The seat of the learner in the demonstration, as the teacher's page is told it.
int seat_in_lesson(unsigned short port) {
    const std::string body = http_get(kHost, port, "/teacher/class.json?key=" + kKey).body;
    const auto lesson = body.find("\"lesson\":\"modtour\"");
    const auto seat = body.rfind("\"seat\":", lesson);
    return lesson == std::string::npos || seat == std::string::npos ? 0 : std::atoi(body.c_str() + seat + 7);
}

} // namespace

int main(int argc, char** argv) {
    int learners = 50;
    double rest = 10;
    std::string results;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--learners") == 0) learners = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--rest-seconds") == 0) rest = std::max(1.0, std::atof(argv[i + 1]));
        if (std::strcmp(argv[i], "--results") == 0) results = argv[i + 1];
    }
    char dir[] = "/tmp/teacher-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string key_file = std::string(dir) + "/key";
    std::ofstream(key_file) << kKey << "\n";
    chmod(key_file.c_str(), 0600);
    std::vector<std::string> args{"--sessions", std::to_string(learners), "--teacher-key-file", key_file};
    if (!results.empty()) args.insert(args.end(), {"--results", results});
    WebServerProcess server(std::string(ZELVANE_RUN_DIR) + "/zelvane-web", args);
    if (!server.running()) return 1;
    std::vector<std::unique_ptr<PageClient>> clients;
    for (int i = 0; i < learners; ++i) {
        clients.push_back(std::make_unique<PageClient>());
        PageClient::Options options;
        if (!clients.back()->open(kHost, server.port(), options)) return 1;
    }
    // every page keeps reading (and answering pings) on a thread of its own
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int i = 1; i < learners; ++i)
        readers.emplace_back([&, i] {
            while (!stop)
                clients[i]->run_until([] { return false; }, std::chrono::milliseconds(200));
        });
    PageClient& mover = *clients[0];
    for (int i = 0; i < 300 && !all_at_menu(server.port(), learners); ++i)
        mover.run_until([] { return false; }, std::chrono::milliseconds(100));
    mover.settle(std::chrono::milliseconds(500), std::chrono::seconds(10));
    const auto sessions = server.sessions();
    std::printf("teacher_bench: %zu sessions, %s at the menu\n", sessions.size(),
                all_at_menu(server.port(), learners) ? "all" : "NOT all");
    auto measure_rest = [&] {
        const double before = cpu_seconds(server.pid(), sessions);
        const auto started = std::chrono::steady_clock::now();
        mover.run_until([] { return false; }, std::chrono::milliseconds(static_cast<int>(rest * 1000)));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return (cpu_seconds(server.pid(), sessions) - before) / seconds * 100;
    };
    const double commits_before = results.empty() ? -1 : commits(results);
    const double without = measure_rest();
    if (commits_before >= 0) {
        // less the two reads of the count itself
        const double per_second = (commits(results) - commits_before - 1) / rest;
        bench_line("teacher_database_commits_per_second", per_second, "tx/s",
                   "the server's transactions in PostgreSQL a second while the learners rest");
    }
    TeacherSocket room(server.port(), "/teacher/ws?key=" + kKey, false);
    // the first look sends the class and every thumbnail; then the room rests
    mover.run_until([] { return false; }, std::chrono::milliseconds(2500));
    const std::uint64_t first_look = room.wire_bytes();
    const double with = measure_rest();
    const std::uint64_t rest_bytes = room.wire_bytes() - first_look;
    bench_line("teacher_rest_cpu_per_session", with / learners, "%core", without / learners, "%core",
               "the whole server at rest per session with the teacher's page open, beside the same room without it");
    bench_line("teacher_page_cpu", with - without, "%core", without, "%core",
               "what the teacher's page adds to the server at rest, beside the whole room without it");
    bench_line("teacher_first_look_bytes_per_seat", static_cast<double>(first_look) / learners, "B",
               "the class and each seat's thumbnail as the page opens, on the wire");
    bench_line("teacher_rest_bytes_per_second", static_cast<double>(rest_bytes) / rest, "B/s",
               "to the teacher while the room rests, on the wire");

    // one learner moves through the demonstration a screen a second; a second socket watches it
    mover.click(325, 255);
    mover.settle(std::chrono::milliseconds(500), std::chrono::seconds(10));
    TeacherSocket watch(server.port(),
                        "/teacher/watch?seat=" + std::to_string(seat_in_lesson(server.port())) + "&key=" + kKey, true);
    mover.run_until([] { return false; }, std::chrono::milliseconds(500));
    const std::uint64_t room_before = room.wire_bytes(), watch_before = watch.wire_bytes();
    const std::uint64_t learner_before = mover.bytes_received();
    const auto started = std::chrono::steady_clock::now();
    constexpr int kScreens = 10;
    for (int n = 0; n < kScreens; ++n) {
        mover.click(100, 100);
        mover.run_until([] { return false; }, std::chrono::milliseconds(1000));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double thumbnail = (room.wire_bytes() - room_before) / seconds;
    const double watched = (watch.wire_bytes() - watch_before) / seconds;
    const double own = (mover.bytes_received() - learner_before) / seconds;
    bench_line("teacher_thumbnail_bytes_per_second", thumbnail, "B/s", watched, "B/s",
               "one seat's thumbnails on the wire, a new screen each second, beside the same screen watched");
    bench_line("teacher_watch_bytes_per_second", watched, "B/s", own, "B/s",
               "a watched screen on the wire, a new screen each second, beside the learner's page's own (inflated)");
    std::printf("teacher_bench: the watching socket got %d frames, the room socket %d messages\n", watch.messages(),
                room.messages());
    mover.key(kEsc);
    stop = true;
    for (auto& t : readers)
        t.join();
    for (auto& c : clients)
        c->close();
    std::remove(key_file.c_str());
    rmdir(dir);
    return 0;
}
