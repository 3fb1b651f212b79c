// How the command interpreter reads a command line and finds the program it names: the words
// between blanks, output redirection, and a search that ignores letter case and extensions.
#include "zelvane/program_lookup.h"

#include <strings.h>

#include "machine_shared.h"
#include "zelvane/host.h"

namespace zelvane {

namespace {

using host::is_program_file;
using host::join;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The names a DOS name may stand for: itself, and without ".exe" or ".com".
std::vector<std::string> candidates(const std::string& name) {
    std::vector<std::string> names{name};
    if (const std::string_view bare = host::without_dos_extension(name); bare.size() < name.size())
        names.emplace_back(bare);
    return names;
}

// An entry of dir whose name equals one of the candidates, the exact spelling first.
std::optional<std::string> find_in(const std::string& dir, const std::vector<std::string>& names) {
    for (const std::string& want : names) {
        if (is_program_file(join(dir, want))) return join(dir, want);
        for (const std::string& entry : host::entries_ignoring_case(dir, want))
            if (is_program_file(join(dir, entry))) return join(dir, entry);
    }
    return std::nullopt;
}

} // namespace

CommandLine parse_command(std::string_view line) {
    CommandLine result;
    std::vector<std::string> raw;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i]))
            ++i;
        std::size_t start = i;
        while (i < line.size() && !is_blank(line[i]))
            ++i;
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
        if (strcasecmp(target.c_str(), "nul") == 0 || strcasecmp(target.c_str(), "nul:") == 0) target = "/dev/null";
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
    // an empty entry is not the current directory again: that was searched first already
    return host::search_path([&](const std::string& entry) { return find_in(entry, names); });
}

} // namespace zelvane
