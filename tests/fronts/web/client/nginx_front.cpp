// nginx for the deploy tests: its folder, its configuration from deploy/, its start and its end.
#include "nginx_front.h"

#include <boost/asio/io_context.hpp>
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
namespace {

namespace fs = std::filesystem;
const std::string kHost = "127.0.0.1";

} // namespace

// A file that cannot be opened reads as an empty string, not as an error, so a caller that needs
// the contents has to check for that itself.
std::string read_all(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again: "a" to "aa" turns "ab" into "aab" and stops. The searched text must not be
// empty, as that is found at every position. When nothing matches, the text is left as it was,
// without a sign.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Binding to port 0 makes the system choose an unused port. The acceptor closes on return, which
// frees the port for the server about to be started on it.
unsigned short free_port(const std::string& host) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address(host), 0});
    return acceptor.local_endpoint().port();
}

// The result is the wait status from std::system, not the exit code: 0 means success, but an exit
// code of 1 arrives as 256. Compare it with 0 only, or decode it with WEXITSTATUS.
int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

bool write_test_certificate(const fs::path& dir) {
    const std::string crt = (dir / "zelvane.crt").string(), key = (dir / "zelvane.key").string();
    // The key is left without a passphrase (-nodes), so a server can load it with nobody there to
    // type one.
    const std::string made = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                             "-subj /CN=localhost -keyout " +
                             key + " -out " + crt;
    if (run(made) != 0) return false;
    // HAProxy takes the certificate and its key from a single file, so both are joined here.
    std::ofstream(dir / "zelvane.pem") << read_all(crt) << read_all(key);
    return true;
}

NginxFolder::NginxFolder(const std::string& site) {
    std::string pattern = (fs::temp_directory_path() / "zelvane-nginx-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, which is why pattern is a mutable
    // string. The folder must exist before the certificate and the site are written into it.
    dir = mkdtemp(pattern.data());
    write_test_certificate(dir);
    write_site(site);
    // Every path nginx would otherwise take from its built-in defaults, such as the pid, the logs
    // and the temporary folders, is moved into this folder, so it needs no rights to system
    // directories.
    std::ofstream(dir / "nginx.conf") << "worker_processes 1;\npid " << (dir / "nginx.pid").string() << ";\nerror_log "
                                      << (dir / "error.log").string()
                                      << ";\nevents { worker_connections 256; }\nhttp {\n"
                                      << "  client_body_temp_path " << (dir / "body").string()
                                      << ";\n  proxy_temp_path " << (dir / "proxy").string()
                                      << ";\n  fastcgi_temp_path " << (dir / "fcgi").string() << ";\n  uwsgi_temp_path "
                                      << (dir / "uwsgi").string() << ";\n  scgi_temp_path " << (dir / "scgi").string()
                                      << ";\n  access_log " << (dir / "access.log").string() << ";\n  include "
                                      << (dir / "site.conf").string() << ";\n}\n";
}

NginxFolder::~NginxFolder() {
    fs::remove_all(dir);
}

// Takes its own copy because it edits the text. Joining dir with "" keeps the trailing slash, so
// "/etc/ssl/zelvane/x" becomes "DIR/x". A second call overwrites the earlier site.conf, which
// NginxFront relies on.
void NginxFolder::write_site(std::string site) const {
    replace_all(site, "/var/log/nginx/zelvane.log", (dir / "zelvane.log").string());
    replace_all(site, "/etc/ssl/zelvane/", (dir / "").string());
    std::ofstream(dir / "site.conf") << site;
}

std::string NginxFolder::command(const std::string& flags) const {
    return "nginx -p " + dir.string() + " -c " + (dir / "nginx.conf").string() + " " + flags;
}

// The folder starts with an empty site, and the real one replaces it once the ports are filled in,
// before nginx is started. The replacements match the deployed file's text exactly, so a changed
// address or listen line there has to be changed here too. The constructor does not report an
// nginx that never answers; it returns after 200 tries.
NginxFront::NginxFront(unsigned short port_a, unsigned short port_b) : folder_(""), port_(free_port(kHost)) {
    std::string site = read_all(fs::path(ZELVANE_SOURCE_DIR) / "deploy" / "nginx" / "zelvane.conf");
    replace_all(site, "10.0.0.11:8080", kHost + ":" + std::to_string(port_a));
    replace_all(site, "10.0.0.12:8080", kHost + ":" + std::to_string(port_b));
    // the test's pages speak plain HTTP: the https server is heard on our port without TLS, and
    // port 80's redirect on a port of its own
    replace_all(site, "listen 80;", "listen " + kHost + ":" + std::to_string(free_port(kHost)) + ";");
    replace_all(site, "listen 443 ssl;", "listen " + kHost + ":" + std::to_string(port_) + ";");
    folder_.write_site(site);
    pid_ = fork();
    if (pid_ == 0) {
        // In the foreground and without a master process, nginx is one process, so pid_ is all
        // there is to stop.
        const std::string command = folder_.command("-g 'daemon off; master_process off;'");
        // The shell's own exec puts nginx in its place under the same pid; otherwise the signal at
        // the end would reach the shell.
        execl("/bin/sh", "sh", "-c", ("exec " + command + " </dev/null >/dev/null 2>&1").c_str(), nullptr);
        _exit(127);
    }
    // up once it answers
    for (int i = 0; i < 200 && http_get(kHost, port_, "/healthz").status == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

NginxFront::~NginxFront() {
    // A failed fork leaves -1 here, and kill(-1) would signal every process the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Waiting reaps the child and makes sure nginx has ended before folder_, destroyed after
        // this body, removes its files.
        waitpid(pid_, &status, 0);
    }
}

// A log that does not exist yet adds nothing, so this can be called at any time, even if nginx
// failed to start.
std::string NginxFront::log() const {
    return read_all(folder_.dir / "error.log") + read_all(folder_.dir / "zelvane.log");
}

} // namespace zelvane::web::test
