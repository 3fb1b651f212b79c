// A real nginx in front of two zelvane-web servers, configured by deploy/nginx/zelvane.conf as it
// stands (its two upstream addresses and its port replaced by loopback ones), in a folder of its
// own that goes with it; and the small file helpers the deploy tests share.
#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace zelvane::web::test {

std::string read_all(const std::filesystem::path& file);
void replace_all(std::string& text, const std::string& from, const std::string& to);
unsigned short free_port(const std::string& host);
// A command's exit status, its output thrown away.
int run(const std::string& command);
// A self-signed certificate in dir: zelvane.crt and zelvane.key, and both in zelvane.pem (the
// files deploy/ names under /etc/ssl/zelvane/).
bool write_test_certificate(const std::filesystem::path& dir);

// A folder of its own for nginx: its main file (temporary paths, logs and pid inside) includes
// the given site configuration.
struct NginxFolder {
    std::filesystem::path dir;
    explicit NginxFolder(const std::string& site);
    ~NginxFolder();
    // The site written again with its log and its certificate in the folder.
    void write_site(std::string site) const;
    std::string command(const std::string& flags) const;
};

class NginxFront {
  public:
    // The deploy configuration with server zelvane-a on port_a and zelvane-b on port_b.
    NginxFront(unsigned short port_a, unsigned short port_b);
    ~NginxFront();
    NginxFront(const NginxFront&) = delete;
    NginxFront& operator=(const NginxFront&) = delete;

    unsigned short port() const { return port_; }
    // Its access log and error log.
    std::string log() const;

  private:
    NginxFolder folder_;
    unsigned short port_ = 0;
    pid_t pid_ = -1;
};

} // namespace zelvane::web::test
