// The host system's side of starting and finding programs: posix_spawn and its argument vector,
// search paths, case-blind directory lookups and wait statuses.
#include "zelvane/host.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zelvane::host {

std::vector<char*> argv_of(std::vector<std::string>& words) {
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

Started spawn(const std::string& path, std::vector<std::string> words, char* const* env,
              const posix_spawn_file_actions_t* actions, const posix_spawnattr_t* attributes) {
    std::vector<char*> argv = argv_of(words);
    Started started;
    started.error = posix_spawn(&started.pid, path.c_str(), actions, attributes, argv.data(), env ? env : environ);
    return started;
}

bool is_program_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::vector<std::string> path_entries(const char* list) {
    if (!list) list = std::getenv("PATH");
    std::vector<std::string> dirs;
    std::string_view rest = list ? list : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (!dir.empty()) dirs.push_back(std::move(dir));
    }
    return dirs;
}

std::optional<std::string> find_on_path(const std::string& name, const char* list) {
    return search_path(
        [&](const std::string& dir) -> std::optional<std::string> {
            if (std::string path = join(dir, name); is_program_file(path)) return path;
            return std::nullopt;
        },
        list);
}

std::vector<std::string> entries_ignoring_case(const std::string& dir, std::string_view name) {
    std::vector<std::string> matches;
    const std::string want(name);
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.empty() ? "." : dir.c_str()), closedir);
    while (d && !want.empty()) {
        const dirent* entry = readdir(d.get());
        if (!entry) break;
        if (strcasecmp(entry->d_name, want.c_str()) == 0) matches.emplace_back(entry->d_name);
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}

std::string_view without_dos_extension(std::string_view name) {
    for (std::string_view ext : {".exe", ".com"})
        if (name.size() > ext.size() &&
            strncasecmp(name.data() + name.size() - ext.size(), ext.data(), ext.size()) == 0)
            return name.substr(0, name.size() - ext.size());
    return name;
}

int exit_code(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace zelvane::host
