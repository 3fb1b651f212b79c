// Names checked against the session's folders.  The check lives in the programs' own file
// opening because every data file a program opens by a typed or stored name goes through it,
// in the session's own process: the server needs no part in each opening, and a link followed
// by the kernel is judged by where it really leads.
#include "zelvane/confine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zelvane {
namespace {

bool inside(const std::string& path, const std::string& folder) {
    if (path.compare(0, folder.size(), folder) != 0) return false;
    return path.size() == folder.size() || path[folder.size()] == '/' || folder == "/";
}

// The real path of name, or of its folder when name itself does not exist yet.
bool resolve(const std::string& name, std::string& out) {
    char buffer[PATH_MAX];
    if (realpath(name.c_str(), buffer)) {
        out = buffer;
        return true;
    }
    if (errno != ENOENT) return false;
    const auto slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash);
    if (!realpath(folder.c_str(), buffer)) return false;
    out = buffer;
    return true;
}

} // namespace

bool name_allowed(const char* name, const std::vector<std::string>& folders) {
    if (folders.empty()) return true;
    const std::string_view text(name);
    if (text.empty() || text.size() > kLongestName || text.front() == '/' || text.front() == '\\') return false;
    // ".." in either separator, anywhere as a whole part
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find_first_of("/\\", start);
        if (text.substr(start, end - start) == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    std::string real;
    if (!resolve(std::string(text), real)) return false;
    for (const std::string& folder : folders)
        if (inside(real, folder)) return true;
    return false;
}

const std::vector<std::string>& confined_folders() {
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> list;
        const char* setting = std::getenv(kConfineVariable);
        if (!setting) return list;
        std::string_view rest(setting);
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const std::string part(rest.substr(0, colon));
            char buffer[PATH_MAX];
            // a folder that cannot be resolved allows nothing, but the list stays non-empty
            list.push_back(!part.empty() && realpath(part.c_str(), buffer) ? std::string(buffer) : std::string("\n"));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
        if (list.empty()) list.emplace_back("\n");
        return list;
    }();
    return folders;
}

} // namespace zelvane
