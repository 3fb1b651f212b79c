// deploy/ checked by the tools that read it, and two servers behind a real nginx on loopback,
// configured by deploy/nginx/zelvane.conf itself: a full server's learner goes to the other,
// and a page that dropped returns to the server that holds its session.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "nginx_front.h"
#include "page_client.h"
#include "web_server.h"

namespace {

using namespace zelvane::web::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kDeploy = fs::path(ZELVANE_SOURCE_DIR) / "deploy";
const std::string kServer = std::string(ZELVANE_RUN_DIR) + "/zelvane-web";
const std::string kHost = "127.0.0.1";

TEST(Deploy, EachFileIsValidForTheToolThatReadsIt) {
    std::string site = read_all(kDeploy / "nginx" / "zelvane.conf");
    ASSERT_FALSE(site.empty());
    NginxFolder nginx(site);
    EXPECT_EQ(run(nginx.command("-t")), 0) << "nginx -t";
    std::string haproxy = read_all(kDeploy / "haproxy" / "zelvane.cfg");
    replace_all(haproxy, "/etc/ssl/zelvane/", (nginx.dir / "").string()); // its test certificate
    std::ofstream(nginx.dir / "haproxy.cfg") << haproxy;
    EXPECT_EQ(run("haproxy -c -f " + (nginx.dir / "haproxy.cfg").string()), 0) << "haproxy -c";
    EXPECT_EQ(run("yamllint -d '{extends: default, rules: {line-length: {max: 120}, document-start: disable}}' " +
                  (kDeploy / "kubernetes" / "zelvane.yaml").string()),
              0)
        << "yamllint";
    // the readiness probe is the health endpoint, the liveness probe is not (a full server is alive)
    const std::string k8s = read_all(kDeploy / "kubernetes" / "zelvane.yaml");
    EXPECT_NE(k8s.find("readinessProbe:\n            httpGet:\n              path: /healthz"), std::string::npos);
    EXPECT_NE(k8s.find("nginx.ingress.kubernetes.io/affinity: \"cookie\""), std::string::npos);
    EXPECT_NE(read_all(kDeploy / "Dockerfile").find("FROM debian:"), std::string::npos);
}

// HAProxy fits its connections to the open-file limit it finds: under a small one it starts and
// answers (a fixed maxconn beyond the limit refused to start at all).
TEST(Deploy, HaproxyStartsUnderTheFileLimitItFinds) {
    WebServerProcess a(kServer, {"--sessions", "1", "--name", "zelvane-a"});
    ASSERT_TRUE(a.running());
    const unsigned short front = free_port(kHost);
    std::string config = read_all(kDeploy / "haproxy" / "zelvane.cfg");
    // heard without TLS on the test's port (its client speaks plain HTTP), port 80's redirect elsewhere
    replace_all(config, "bind :80", "bind " + kHost + ":" + std::to_string(free_port(kHost)));
    replace_all(config, "bind :443 ssl crt /etc/ssl/zelvane/zelvane.pem ssl-min-ver TLSv1.2",
                "bind " + kHost + ":" + std::to_string(front));
    replace_all(config, "10.0.0.11:8080", kHost + ":" + std::to_string(a.port()));
    replace_all(config, "10.0.0.12:8080", kHost + ":" + std::to_string(free_port(kHost)));
    std::string pattern = (fs::temp_directory_path() / "zelvane-haproxy-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    std::ofstream(dir / "haproxy.cfg") << config;
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string command = "ulimit -n 1024 && exec haproxy -db -f " + (dir / "haproxy.cfg").string() + " >" +
                                    (dir / "log").string() + " 2>&1 </dev/null";
        execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
        _exit(127);
    }
    HttpAnswer answer;
    for (int i = 0; i < 300 && (answer = http_get(kHost, front, "/healthz")).status != 200; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(answer.status, 200) << read_all(dir / "log");
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    fs::remove_all(dir);
}

TEST(Deploy, TwoServersBehindNginxShareTheRoomAndAReturningPageFindsItsSession) {
    WebServerProcess a(kServer, {"--sessions", "1", "--name", "zelvane-a"});
    WebServerProcess b(kServer, {"--sessions", "1", "--name", "zelvane-b"});
    ASSERT_TRUE(a.running() && b.running());
    NginxFront nginx(a.port(), b.port());
    const unsigned short front = nginx.port();

    PageClient first, second;
    PageClient::Options options;
    options.origin = "http://" + kHost + ":" + std::to_string(front); // the page as the balancer serves it
    int refused = 0;
    ASSERT_TRUE(first.open(kHost, front, options, &refused))
        << "status " << refused << "; nginx: " << nginx.log() << "; servers: " << a.log() << b.log();
    first.key(0x3920); // Space skips the opening: the returning page's menu is where it was left
    ASSERT_TRUE(first.settle(300ms, 10s));
    ASSERT_TRUE(second.open(kHost, front, options));
    ASSERT_TRUE(second.settle(300ms, 10s));
    EXPECT_NE(first.server(), second.server()) << "the second learner goes to the server with a free seat";
    EXPECT_EQ(a.sessions().size(), 1u);
    EXPECT_EQ(b.sessions().size(), 1u);

    // the room is full: the page says so through the balancer too
    const HttpAnswer full = http_get(kHost, front, "/");
    EXPECT_EQ(full.status, 503);
    EXPECT_NE(full.body.find("教室已满"), std::string::npos);

    // the first page's connection drops; it returns through the balancer to its own server
    WebServerProcess& holder = first.server() == "zelvane-a" ? a : b;
    const std::uint64_t picture = first.picture_hash();
    first.vanish();
    ASSERT_TRUE(holder.wait_log("lost its page", 3s));
    ASSERT_TRUE(first.reopen(kHost, front, "/ws?server=" + first.server()));
    ASSERT_TRUE(first.settle(300ms, 10s));
    EXPECT_EQ(first.picture_hash(), picture);
    EXPECT_EQ(holder.sessions().size(), 1u) << "no new session: the same one, on the same server";
    EXPECT_EQ(holder.log().find("ended after"), std::string::npos);
    EXPECT_EQ(nginx.log().find(first.token()), std::string::npos) << "no token in the log";

    first.close();
    second.close();
}

} // namespace
