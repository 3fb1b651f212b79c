// The container engine as the image tests use it: rootful podman with this build tree's own
// settings (containers.conf written by image_setup.sh), containers removed when their test ends.
#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace zelvane::deploy::test {

// The shell's answer to a command line: what it printed (standard output and error) and its status.
struct Ran {
    int status = -1;
    std::string output;
};
Ran shell(const std::string& command);

// Why the image tests cannot run here ("" when they can): image_setup.sh's reason.
std::string skipped_reason();
// The image that image_setup.sh built for this build tree.
const std::string& image();
// A figure image_setup.sh measured (build_seconds, size_bytes), or "".
std::string figure(const std::string& name);

// podman with this tree's engine settings and the words after it.
std::string podman(const std::string& words);

// A running container of the image, removed at the end.
class Container {
  public:
    // podman run -d with `options` (published ports, limits) and the server's arguments.
    Container(const std::string& options, const std::string& arguments = "");
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    bool started() const { return !id_.empty(); }
    const std::string& id() const { return id_; }
    const std::string& start_error() const { return error_; }
    // The loopback port the container's 8080 is published on (0 when none).
    unsigned short port() const;
    std::string logs() const;
    // Waits until the log holds `needle`.
    bool wait_log(const std::string& needle, std::chrono::milliseconds within) const;
    // The numeric user and the name of every process of the container, as the host sees them.
    std::vector<std::pair<unsigned, std::string>> processes() const;
    void signal(const std::string& name) const;
    // Waits for the container to end; its exit status, or -1.
    int wait_exit(std::chrono::seconds within) const;

  private:
    std::string id_, error_;
};

// The loopback port after waiting until it answers HTTP (/healthz), or false.
bool wait_http(unsigned short port, std::chrono::milliseconds within);

} // namespace zelvane::deploy::test
