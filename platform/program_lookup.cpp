// How the command interpreter reads a command line and finds the program it names: the words
// between blanks, output redirection, and a search that ignores letter case and extensions.
#include "program_lookup.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "session.h"

namespace zelvane {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_program_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool ends_with_nocase(const std::string& s, std::string_view suffix) {
    return s.size() > suffix.size() && strcasecmp(s.c_str() + s.size() - suffix.size(), suffix.data()) == 0;
}

// The names a DOS name may stand for: itself, and without ".exe" or ".com".
std::vector<std::string> candidates(const std::string& name) {
    std::vector<std::string> names{name};
    for (std::string_view ext : {".exe", ".com"})
        if (ends_with_nocase(name, ext)) names.push_back(name.substr(0, name.size() - ext.size()));
    return names;
}

// An entry of dir whose name equals one of the candidates, the exact spelling first.
std::optional<std::string> find_in(const std::string& dir, const std::vector<std::string>& names) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.empty() ? "." : dir.c_str()), closedir);
    if (!d) return std::nullopt;
    std::vector<std::string> entries;
    while (dirent* e = readdir(d.get())) entries.emplace_back(e->d_name);
    std::sort(entries.begin(), entries.end());
    for (const std::string& want : names) {
        if (is_program_file(join(dir, want))) return join(dir, want);
        for (const std::string& entry : entries)
            if (strcasecmp(entry.c_str(), want.c_str()) == 0 && is_program_file(join(dir, entry)))
                return join(dir, entry);
    }
    return std::nullopt;
}

} // namespace

CommandLine parse_command(std::string_view line) {
    CommandLine result;
    std::vector<std::string> raw;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) raw.emplace_back(line.substr(start, i - start));
    }
    for (std::size_t w = 0; w < raw.size(); ++w) {
        const std::string& word = raw[w];
        auto arrow = word.find('>');
        if (arrow == std::string::npos) {
            result.words.push_back(word);
            continue;
        }
        if (arrow > 0) result.words.push_back(word.substr(0, arrow)); // "kyrl.dat>nul"
        bool append = arrow + 1 < word.size() && word[arrow + 1] == '>';
        std::string target = word.substr(arrow + (append ? 2 : 1));
        if (target.empty() && w + 1 < raw.size()) target = raw[++w];
        if (target.empty()) continue; // a '>' with nothing after it redirects nothing
        if (strcasecmp(target.c_str(), "nul") == 0 || strcasecmp(target.c_str(), "nul:") == 0)
            target = "/dev/null";
        result.output = target;
        result.append = append;
    }
    return result;
}

std::optional<std::string> find_program(const std::string& name, const std::string& dir) {
    if (name.empty()) return std::nullopt;
    const std::vector<std::string> names = candidates(name);
    if (name.find('/') != std::string::npos) {
        for (const std::string& n : names) {
            std::string path = n.front() == '/' ? n : join(dir, n);
            if (is_program_file(path)) return path;
        }
        return std::nullopt;
    }
    if (auto found = find_in(dir, names)) return found;
    std::string beside = executable_directory();
    if (!beside.empty())
        if (auto found = find_in(beside, names)) return found;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        auto colon = rest.find(':');
        std::string entry(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (entry.empty()) continue; // the current directory was searched first already
        if (auto found = find_in(entry, names)) return found;
    }
    return std::nullopt;
}

} // namespace zelvane
