// The class's results as the server keeps them: a lesson a learner left is a row of the results
// (with the learner's name) in SQLite that outlives the server, read back through the teacher's
// CSV by Python's csv module; and two servers behind the real nginx configuration sharing one
// PostgreSQL, where the teacher on either server sees both servers' learners and results, and
// is told when the database is away.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "nginx_front.h"
#include "page_client.h"
#include "postgres_server.h"
#include "web_server.h"
#include "zelvane/test/temp_dir.h"

namespace {

using namespace zelvane::web::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kServer = std::string(ZELVANE_RUN_DIR) + "/zelvane-web";
const std::string kHost = "127.0.0.1";
const std::string kKey = "teacher-key-0123456789abcdef";
constexpr std::uint16_t kEsc = 0x011B;

std::string name_protocol(const std::string& name) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "zelvane.name.";
    for (unsigned char c : name) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

fs::path key_file(const zelvane::test::TempDir& dir) {
    const fs::path file = dir.write("teacher.key", kKey + "\n");
    chmod(file.c_str(), 0600);
    return file;
}

// True when the teacher's view of the class has the learner of that name at the menu.
bool at_menu(unsigned short port, const std::string& name) {
    const std::string body = http_get(kHost, port, "/teacher/class.json?key=" + kKey).body;
    const auto at = body.find("\"name\":\"" + name + "\"");
    if (at == std::string::npos) return false;
    const auto menu = body.find("\"lesson\":\"menu\"", at);
    return menu != std::string::npos && menu < body.find('}', at);
}

// A learner who waits for the menu (the opening takes a click of its own), opens the
// demonstration and leaves it with Esc.
void leave_the_demonstration(PageClient& learner, unsigned short port, const std::string& name) {
    for (int i = 0; i < 150 && !at_menu(port, name); ++i)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(at_menu(port, name));
    ASSERT_TRUE(learner.settle(300ms, 15s));
    learner.click(325, 255);
    ASSERT_TRUE(learner.settle(500ms, 10s));
    learner.key(kEsc);
    ASSERT_TRUE(learner.settle(300ms, 10s));
}

// Asks until the answer holds what is wanted, or `within` passes; the last answer.
HttpAnswer ask_until(unsigned short port, const std::string& target, const std::vector<std::string>& wanted,
                     std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    for (;;) {
        HttpAnswer answer = http_get(kHost, port, target);
        bool all = answer.status == 200;
        for (const auto& w : wanted)
            all = all && answer.body.find(w) != std::string::npos;
        if (all || std::chrono::steady_clock::now() >= until) return answer;
        std::this_thread::sleep_for(100ms);
    }
}

TEST(TeacherResults, ALessonLeftIsKeptInSqliteAcrossARestartAndReadByASpreadsheetReader) {
    zelvane::test::TempDir dir;
    const fs::path key = key_file(dir), results = dir.file("results.sqlite");
    const std::vector<std::string> args{"--results", results.string(), "--teacher-key-file", key.string()};
    const std::string csv_target = "/teacher/results.csv?key=" + kKey;
    {
        WebServerProcess server(kServer, args);
        ASSERT_TRUE(server.running());
        PageClient learner;
        PageClient::Options options;
        options.protocol = name_protocol("王小明");
        ASSERT_TRUE(learner.open(kHost, server.port(), options));
        leave_the_demonstration(learner, server.port(), "王小明");
        const HttpAnswer csv = ask_until(server.port(), csv_target, {"王小明", "教学篇：学会建模型"}, 5s);
        ASSERT_NE(csv.body.find("王小明"), std::string::npos) << csv.body << server.log();
        learner.close();
        EXPECT_EQ(server.log().find(kKey), std::string::npos) << "the key is not logged";
    }
    WebServerProcess again(kServer, args);
    ASSERT_TRUE(again.running());
    const HttpAnswer csv = http_get(kHost, again.port(), csv_target);
    ASSERT_EQ(csv.status, 200);
    const fs::path file = dir.write("results.csv", csv.body);
    // the spreadsheet's reader: UTF-8 with its byte-order mark, one row a result
    const std::string command = "python3 -c \"import csv,sys; rows=list(csv.reader(open(sys.argv[1], "
                                "encoding='utf-8-sig', newline=''))); "
                                "print('|'.join(c for r in rows[1:] for c in r))\" " +
                                file.string();
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[4096] = {};
    const std::string read = std::fgets(line, sizeof line, pipe) ? line : "";
    pclose(pipe);
    EXPECT_NE(read.find("王小明"), std::string::npos) << read;
    EXPECT_NE(read.find("教学篇：学会建模型"), std::string::npos) << read;
    EXPECT_NE(read.find("|35|否|"), std::string::npos) << "of 35 screens, left before the end: " << read;
}

TEST(TeacherResults, TwoServersBehindNginxShareOneClassThroughPostgres) {
    std::string why;
    auto postgres = results_test::PostgresServer::start(&why);
    if (!postgres) GTEST_SKIP() << "no PostgreSQL server to start: " << why;
    zelvane::test::TempDir dir;
    const fs::path key = key_file(dir);
    auto args = [&](const std::string& name) {
        return std::vector<std::string>{"--sessions",         "1",         "--name", name, "--results", postgres->uri(),
                                        "--teacher-key-file", key.string()};
    };
    WebServerProcess a(kServer, args("zelvane-a")), b(kServer, args("zelvane-b"));
    ASSERT_TRUE(a.running() && b.running());
    NginxFront nginx(a.port(), b.port());

    PageClient first, second;
    PageClient::Options options;
    options.origin = "http://" + kHost + ":" + std::to_string(nginx.port());
    options.protocol = name_protocol("甲同学");
    ASSERT_TRUE(first.open(kHost, nginx.port(), options)) << nginx.log();
    ASSERT_TRUE(first.settle(300ms, 15s));
    options.protocol = name_protocol("乙同学");
    ASSERT_TRUE(second.open(kHost, nginx.port(), options));
    ASSERT_TRUE(second.settle(300ms, 15s));
    ASSERT_NE(first.server(), second.server()) << "one learner on each server";
    leave_the_demonstration(first, first.server() == "zelvane-a" ? a.port() : b.port(), "甲同学");

    // the teacher on either server, and through the balancer, sees both learners and the result
    const std::string class_target = "/teacher/class.json?key=" + kKey;
    for (const unsigned short port : {a.port(), b.port(), nginx.port()}) {
        const HttpAnswer seen = ask_until(port, class_target, {"甲同学", "乙同学", "zelvane-a", "zelvane-b"}, 10s);
        EXPECT_NE(seen.body.find("甲同学"), std::string::npos) << port << ": " << seen.body;
        EXPECT_NE(seen.body.find("乙同学"), std::string::npos) << port << ": " << seen.body;
        const HttpAnswer csv =
            ask_until(port, "/teacher/results.csv?key=" + kKey, {"甲同学", "教学篇：学会建模型"}, 10s);
        EXPECT_NE(csv.body.find("甲同学"), std::string::npos) << port << ": " << csv.body;
    }
    EXPECT_NE(ask_until(nginx.port(), "/teacher/class.json?key=" + kKey, {"\"database\":\"ok\""}, 5s).body.find("ok"),
              std::string::npos);
    // the page takes each seat's thumbnails from the server that holds it: the balancer routes
    // the room socket of ?server=NAME to that server
    const WebServerProcess& holder = second.server() == "zelvane-a" ? a : b;
    PageClient thumbnails;
    PageClient::Options teacher;
    teacher.origin = options.origin;
    teacher.target = "/teacher/ws?server=" + second.server() + "&key=" + kKey;
    ASSERT_TRUE(thumbnails.open(kHost, nginx.port(), teacher));
    EXPECT_TRUE(thumbnails.run_until([&] { return thumbnails.bytes_received() > 160 * 120 * 3; }, 10s))
        << "a thumbnail";
    thumbnails.close();
    const std::string upstream = "upstream=127.0.0.1:" + std::to_string(holder.port());
    for (int i = 0; i < 100 && nginx.log().find("/teacher/ws HTTP/1.1\" 101") == std::string::npos; ++i)
        std::this_thread::sleep_for(50ms);
    const std::string log = nginx.log();
    const auto line = log.find("/teacher/ws HTTP/1.1\" 101");
    ASSERT_NE(line, std::string::npos) << log;
    EXPECT_EQ(log.substr(line, log.find('\n', line) - line).find(upstream) != std::string::npos, true) << log;

    // the database goes away: the teacher's page is told, the learners go on, and it comes back
    ASSERT_TRUE(postgres->stop());
    EXPECT_NE(ask_until(a.port(), class_target, {"\"database\":\"unreachable\""}, 10s).body.find("unreachable"),
              std::string::npos);
    EXPECT_EQ(http_get(kHost, a.port(), "/teacher/results.csv?key=" + kKey).status, 503);
    second.click(325, 255);
    EXPECT_TRUE(second.settle(300ms, 10s)) << "a learner's lesson goes on without the database";
    // a lesson left while the database is away waits in memory and is written once it is back
    const unsigned short first_port = first.server() == "zelvane-a" ? a.port() : b.port();
    leave_the_demonstration(first, first_port, "甲同学");
    ASSERT_TRUE(postgres->start_again());
    EXPECT_NE(ask_until(a.port(), class_target, {"\"database\":\"ok\""}, 15s).body.find("\"ok\""), std::string::npos);
    const auto rows_of = [](const std::string& csv, const std::string& name) {
        int n = 0;
        for (auto at = csv.find(name); at != std::string::npos; at = csv.find(name, at + 1))
            ++n;
        return n;
    };
    const auto until = std::chrono::steady_clock::now() + 10s;
    std::string csv;
    while (rows_of(csv, "甲同学") < 2 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(200ms);
        csv = http_get(kHost, b.port(), "/teacher/results.csv?key=" + kKey).body;
    }
    EXPECT_EQ(rows_of(csv, "甲同学"), 2) << "both lessons, once each: " << csv;
    first.close();
    second.close();
    EXPECT_EQ(nginx.log().find(kKey), std::string::npos) << "the key is not in the balancer's log";
    EXPECT_EQ(a.log().find(kKey) == std::string::npos && b.log().find(kKey) == std::string::npos, true);
}

} // namespace
