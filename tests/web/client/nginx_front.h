// A real nginx in front of servers on loopback, configured by deploy/nginx/zelvane.conf as it
// stands but for the addresses: a folder of its own for its main file, logs and temporary paths.
#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zelvane::web::test {

std::string read_text(const std::filesystem::path& file);
void replace_all(std::string& text, const std::string& from, const std::string& to);
// A loopback port that was free a moment ago.
unsigned short free_port();

class NginxFront {
  public:
    // deploy's site file with each (address in the file, loopback port) replaced and nginx
    // listening on a free loopback port; not started.
    explicit NginxFront(const std::vector<std::pair<std::string, unsigned short>>& servers);
    ~NginxFront();
    NginxFront(const NginxFront&) = delete;
    NginxFront& operator=(const NginxFront&) = delete;

    // nginx -t on the configuration; true when it is valid.
    bool valid() const;
    // Starts nginx in the foreground and waits until it answers; false when it does not.
    bool start();
    unsigned short port() const { return port_; }
    // The access log in the site's own format, and nginx's error log.
    std::string access_log() const;
    std::string error_log() const;

  private:
    std::string command(const std::string& flags) const;
    std::filesystem::path dir_;
    unsigned short port_ = 0;
    int pid_ = -1;
};

} // namespace zelvane::web::test
