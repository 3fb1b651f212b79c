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

#include "page_client.h"
#include "web_server.h"

namespace {

using namespace zelvane::web::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kDeploy = fs::path(ZELVANE_SOURCE_DIR) / "deploy";
const std::string kServer = std::string(ZELVANE_RUN_DIR) + "/zelvane-web";
const std::string kHost = "127.0.0.1";

std::string read_all(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

unsigned short free_port() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address(kHost), 0});
    return acceptor.local_endpoint().port();
}

int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// A folder of its own for nginx: its main file (temporary paths, logs and pid inside) includes
// the given site configuration.
struct NginxFolder {
    fs::path dir;
    explicit NginxFolder(const std::string& site) {
        std::string pattern = (fs::temp_directory_path() / "zelvane-nginx-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        std::ofstream(dir / "site.conf") << site;
        std::ofstream(dir / "nginx.conf")
            << "worker_processes 1;\npid " << (dir / "nginx.pid").string() << ";\nerror_log "
            << (dir / "error.log").string() << ";\nevents { worker_connections 256; }\nhttp {\n"
            << "  client_body_temp_path " << (dir / "body").string() << ";\n  proxy_temp_path "
            << (dir / "proxy").string() << ";\n  fastcgi_temp_path " << (dir / "fcgi").string()
            << ";\n  uwsgi_temp_path " << (dir / "uwsgi").string() << ";\n  scgi_temp_path " << (dir / "scgi").string()
            << ";\n  access_log " << (dir / "access.log").string() << ";\n  include " << (dir / "site.conf").string()
            << ";\n}\n";
    }
    ~NginxFolder() { fs::remove_all(dir); }
    std::string command(const std::string& flags) const {
        return "nginx -p " + dir.string() + " -c " + (dir / "nginx.conf").string() + " " + flags;
    }
};

TEST(Deploy, EachFileIsValidForTheToolThatReadsIt) {
    std::string site = read_all(kDeploy / "nginx" / "zelvane.conf");
    ASSERT_FALSE(site.empty());
    NginxFolder nginx(site);
    replace_all(site, "/var/log/nginx/zelvane.log", (nginx.dir / "zelvane.log").string());
    std::ofstream(nginx.dir / "site.conf") << site;
    EXPECT_EQ(run(nginx.command("-t")), 0) << "nginx -t";
    EXPECT_EQ(run("haproxy -c -f " + (kDeploy / "haproxy" / "zelvane.cfg").string()), 0) << "haproxy -c";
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

TEST(Deploy, TwoServersBehindNginxShareTheRoomAndAReturningPageFindsItsSession) {
    WebServerProcess a(kServer, {"--sessions", "1", "--name", "zelvane-a"});
    WebServerProcess b(kServer, {"--sessions", "1", "--name", "zelvane-b"});
    ASSERT_TRUE(a.running() && b.running());
    const unsigned short front = free_port();
    std::string site = read_all(kDeploy / "nginx" / "zelvane.conf");
    replace_all(site, "10.0.0.11:8080", kHost + ":" + std::to_string(a.port()));
    replace_all(site, "10.0.0.12:8080", kHost + ":" + std::to_string(b.port()));
    replace_all(site, "listen 80;", "listen " + kHost + ":" + std::to_string(front) + ";");
    NginxFolder nginx(site);
    replace_all(site, "/var/log/nginx/zelvane.log", (nginx.dir / "zelvane.log").string());
    std::ofstream(nginx.dir / "site.conf") << site;
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string command = nginx.command("-g 'daemon off; master_process off;'");
        execl("/bin/sh", "sh", "-c", ("exec " + command + " </dev/null >/dev/null 2>&1").c_str(), nullptr);
        _exit(127);
    }
    struct Ender {
        pid_t pid;
        ~Ender() {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    } ender{pid};
    // nginx is up once it answers
    for (int i = 0; i < 200 && http_get(kHost, front, "/healthz").status == 0; ++i)
        std::this_thread::sleep_for(10ms);

    PageClient first, second;
    PageClient::Options options;
    options.origin = "http://" + kHost + ":" + std::to_string(front); // the page as the balancer serves it
    int refused = 0;
    ASSERT_TRUE(first.open(kHost, front, options, &refused))
        << "status " << refused << "; nginx: " << read_all(nginx.dir / "error.log")
        << read_all(nginx.dir / "zelvane.log") << "; servers: " << a.log() << b.log();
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
    EXPECT_EQ(read_all(nginx.dir / "zelvane.log").find(first.token()), std::string::npos) << "no token in the log";

    first.close();
    second.close();
}

} // namespace
