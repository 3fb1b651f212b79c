#include "nginx_front.h"

#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "page_client.h"

namespace zelvane::web::test {

namespace fs = std::filesystem;

std::string read_text(const fs::path& file) {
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
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

NginxFront::NginxFront(const std::vector<std::pair<std::string, unsigned short>>& servers) : port_(free_port()) {
    std::string pattern = (fs::temp_directory_path() / "zelvane-nginx-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    std::string site = read_text(fs::path(ZELVANE_SOURCE_DIR) / "deploy" / "nginx" / "zelvane.conf");
    for (const auto& [address, port] : servers)
        replace_all(site, address, "127.0.0.1:" + std::to_string(port));
    replace_all(site, "listen 80;", "listen 127.0.0.1:" + std::to_string(port_) + ";");
    replace_all(site, "/var/log/nginx/zelvane.log", (dir_ / "zelvane.log").string());
    std::ofstream(dir_ / "site.conf") << site;
    std::ofstream(dir_ / "nginx.conf") << "worker_processes 1;\npid " << (dir_ / "nginx.pid").string()
                                       << ";\nerror_log " << (dir_ / "error.log").string()
                                       << ";\nevents { worker_connections 256; }\nhttp {\n"
                                       << "  client_body_temp_path " << (dir_ / "body").string()
                                       << ";\n  proxy_temp_path " << (dir_ / "proxy").string()
                                       << ";\n  fastcgi_temp_path " << (dir_ / "fcgi").string()
                                       << ";\n  uwsgi_temp_path " << (dir_ / "uwsgi").string() << ";\n  scgi_temp_path "
                                       << (dir_ / "scgi").string() << ";\n  access_log "
                                       << (dir_ / "access.log").string() << ";\n  include "
                                       << (dir_ / "site.conf").string() << ";\n}\n";
}

NginxFront::~NginxFront() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    fs::remove_all(dir_);
}

std::string NginxFront::command(const std::string& flags) const {
    return "nginx -p " + dir_.string() + " -c " + (dir_ / "nginx.conf").string() + " " + flags;
}

bool NginxFront::valid() const {
    return std::system((command("-t") + " >/dev/null 2>&1").c_str()) == 0;
}

bool NginxFront::start() {
    pid_ = fork();
    if (pid_ == 0) {
        const std::string line =
            "exec " + command("-g 'daemon off; master_process off;'") + " </dev/null >/dev/null 2>&1";
        execl("/bin/sh", "sh", "-c", line.c_str(), nullptr);
        _exit(127);
    }
    for (int i = 0; i < 500; ++i) {
        if (http_get("127.0.0.1", port_, "/healthz").status != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string NginxFront::access_log() const {
    return read_text(dir_ / "zelvane.log");
}

std::string NginxFront::error_log() const {
    return read_text(dir_ / "error.log");
}

} // namespace zelvane::web::test
