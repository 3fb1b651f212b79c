/*
 * Runs command lines through the shell and builds the podman handling of the deploy tests on top
 * of that. Each container operation composes its words with podman(), passes them to shell() and
 * reads the merged text and exit status that come back. A container keeps only its id between
 * calls, so ports, logs and state are asked for afresh each time. The waiting functions poll
 * against a steady clock deadline. What the image build left behind is read from files in kWork.
 */
#include "engine.h"

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <thread>

#include "page_client.h"

namespace zelvane::deploy::test {

namespace {

std::string read_all(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

const std::string kWork = std::string(ZELVANE_BIN_DIR) + "/deploy";

} // namespace

Ran shell(const std::string& command) {
    Ran ran;
    // popen captures standard output only, so standard error is folded in. The redirection binds
    // to the last command of a compound line.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return ran;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        ran.output.append(buffer, n);
    const int status = pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

std::string skipped_reason() {
    std::ifstream in(kWork + "/skipped");
    // The skip file is looked at first, so its reason wins over missing figures.
    if (in) return trimmed(read_all(kWork + "/skipped"));
    if (!std::ifstream(kWork + "/figures")) return "the image was not built (the test image_setup failed)";
    return "";
}

const std::string& image() {
    static const std::string name = ZELVANE_TEST_IMAGE;
    return name;
}

std::string figure(const std::string& name) {
    std::istringstream lines(read_all(kWork + "/figures"));
    for (std::string key, value; lines >> key >> value;)
        if (key == name) return value;
    return "";
}

std::string podman(const std::string& words) {
    // The assignment in front sets the variable for this one command. The words reach the shell
    // unquoted, so callers quote what needs it, such as a --format template.
    return "CONTAINERS_CONF='" + kWork + "/containers.conf' podman " + words;
}

Container::Container(const std::string& options, const std::string& arguments) {
    const Ran ran = shell(podman("run -d " + options + " " + image() + " " + arguments));
    // The id is the last line, after any warnings merged into the output. Starting at size - 2
    // steps over the final newline: in "pulling\nabc\n" (12 characters) the search from 10 finds
    // 7, and the text from 8 is "abc". With a single line, npos + 1 is 0 and takes it whole.
    if (ran.status == 0)
        id_ = trimmed(ran.output.substr(ran.output.find_last_of('\n', ran.output.size() - 2) + 1));
    else
        error_ = ran.output;
    // Anything but a full 64-character id counts as not started, and the empty id keeps the
    // destructor from removing anything.
    if (id_.size() != 64) {
        error_ = ran.output;
        id_.clear();
    }
}

Container::~Container() {
    if (started()) shell(podman("rm -f -t 0 " + id_));
}

unsigned short Container::port() const {
    const Ran ran = shell(podman("port " + id_ + " 8080/tcp"));
    const auto colon = ran.output.rfind(':');
    if (ran.status != 0 || colon == std::string::npos) return 0;
    return static_cast<unsigned short>(std::stoi(ran.output.substr(colon + 1)));
}

std::string Container::logs() const {
    return shell(podman("logs " + id_)).output;
}

bool Container::wait_log(const std::string& needle, std::chrono::milliseconds within) const {
    const auto until = std::chrono::steady_clock::now() + within;
    do {
        if (logs().find(needle) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

std::vector<std::pair<unsigned, std::string>> Container::processes() const {
    std::vector<std::pair<unsigned, std::string>> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (const dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process that ended since the listing reads as empty and is skipped here.
        if (read_all("/proc/" + pid + "/cgroup").find(id_) == std::string::npos) continue;
        std::istringstream status(read_all("/proc/" + pid + "/status"));
        std::string name;
        unsigned uid = ~0u;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Name:", 0) == 0) name = trimmed(line.substr(line.find_first_not_of(" \t", 5)));
            // The line holds several ids; stoul skips the tab and stops after the first, the real
            // user.
            if (line.rfind("Uid:", 0) == 0) uid = static_cast<unsigned>(std::stoul(line.substr(4)));
        }
        found.emplace_back(uid, name);
    }
    closedir(proc);
    return found;
}

void Container::signal(const std::string& name) const {
    shell(podman("kill -s " + name + " " + id_));
}

int Container::wait_exit(std::chrono::seconds within) const {
    const auto until = std::chrono::steady_clock::now() + within;
    do {
        const Ran ran = shell(podman("inspect --format '{{.State.Running}} {{.State.ExitCode}}' " + id_));
        // "false 0\n" has its exit code from index 6.
        if (ran.status == 0 && ran.output.rfind("false ", 0) == 0) return std::stoi(ran.output.substr(6));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < until);
    return -1;
}

bool wait_http(unsigned short port, std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    do {
        // Any status but 0 ends the wait, a 503 included. Port 0 is never tried, yet the full time
        // passes.
        if (port != 0 && web::test::http_get("127.0.0.1", port, "/healthz").status != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

} // namespace zelvane::deploy::test
