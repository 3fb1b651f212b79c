/*
 * Runs a server as a child process and learns its port from the first line on its standard output.
 * A thread gathers standard error into log_ under mutex_, and the queries search a copy of that
 * text. stop() ends the child first, which lets the thread finish; the log can still be read
 * afterwards.
 */
#include "web_server.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <regex>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelvane::web::test {

// Blocks until the child has written a line or closed its output. On failure port_ stays 0, so
// running() is false.
WebServerProcess::WebServerProcess(const std::string& program, const std::vector<std::string>& arguments,
                                   unsigned open_files) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    std::vector<std::string> words{program, "--listen", "127.0.0.1:0"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(err[0]);
        if (open_files) {
            // Set in the child, so that the caller's own limit stays as it is.
            const rlimit limit{open_files, open_files};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held these write ends, its reads would never see the end of the output.
    close(out[1]);
    close(err[1]);
    err_fd_ = err[0];
    // Started before the wait for the address, so that a full error pipe cannot stall the server's
    // start.
    reader_ = std::thread([this] {
        char buffer[4096];
        for (ssize_t n; (n = read(err_fd_, buffer, sizeof buffer)) > 0;) {
            std::lock_guard lock(mutex_);
            log_.append(buffer, static_cast<std::size_t>(n));
        }
    });
    // the first line on standard output names the address
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    std::smatch m;
    if (std::regex_search(line, m, std::regex(R"(https?://127\.0\.0\.1:(\d+)/)")))
        port_ = static_cast<unsigned short>(std::stoi(m[1]));
    // the rest of standard output is read away so that the server never blocks on it
    std::thread([fd = out[0]] {
        // This thread uses only its copy of the descriptor, so it may outlive the object.
        char buffer[512];
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
        close(fd);
    }).detach();
}

WebServerProcess::~WebServerProcess() {
    stop();
}

void WebServerProcess::stop() {
    // The test also keeps -1 from kill, which would signal every process it may. A second stop()
    // finds nothing to do.
    if (pid_ > 0) {
        kill(pid_, SIGINT); // every session ends at once (SIGTERM would drain them first)
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    // The reader ends when the last holder of the pipe's write end is gone; only then may its
    // descriptor be closed.
    if (reader_.joinable()) reader_.join();
    if (err_fd_ >= 0) close(err_fd_);
    err_fd_ = -1;
    port_ = 0;
}

std::string WebServerProcess::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<StartedSession> WebServerProcess::sessions() const {
    // The matches point into this copy, so it must outlive the loop. "session 3 started in /tmp/a
    // (launcher 812)" gives 3, /tmp/a and 812.
    const std::string text = log();
    std::vector<StartedSession> found;
    const std::regex started(R"(session (\d+) started in (\S+) \(launcher (\d+)\))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), started); it != std::sregex_iterator(); ++it)
        found.push_back({std::stoi((*it)[1]), (*it)[2], static_cast<pid_t>(std::stoi((*it)[3]))});
    return found;
}

std::string WebServerProcess::ended(int number) const {
    const std::string text = log();
    const std::string needle = "session " + std::to_string(number) + " ended after ";
    const auto at = text.find(needle);
    if (at == std::string::npos) return "";
    return text.substr(at, text.find('\n', at) - at);
}

bool WebServerProcess::wait_log(const std::string& needle, std::chrono::milliseconds within) const {
    const auto until = std::chrono::steady_clock::now() + within;
    // Searches the whole log, so a line from before the call counts too.
    while (log().find(needle) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool group_gone(pid_t group) {
    // Signal 0 only asks. A refusal for lack of permission means the group still exists. The group
    // must be above 1, as -1 and 0 address other sets of processes.
    return kill(-group, 0) != 0 && errno == ESRCH;
}

} // namespace zelvane::web::test
