// What the platform asks of the host system, in one place: starting a program, finding one on a
// search path, a DOS name matched without regard to letter case, and what a child's wait status
// means.  The command interpreter, the display's start and the test driver all go through here.
#pragma once
#include <spawn.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::host {

// The null-terminated argument vector posix_spawn takes, over words that must outlive it.
std::vector<char*> argv_of(std::vector<std::string>& words);

// A program started, or why not: the child's pid, or the error number posix_spawn gave.
struct Started {
    pid_t pid = 0;
    int error = 0;
    explicit operator bool() const { return error == 0; }
};

// Starts the program at path with these words as its argument vector (the first its own name)
// and env as its environment (null: ours); actions and attributes as posix_spawn takes them.
Started spawn(const std::string& path, std::vector<std::string> words, char* const* env = nullptr,
              const posix_spawn_file_actions_t* actions = nullptr, const posix_spawnattr_t* attributes = nullptr);

// A regular file we may run.
bool is_program_file(const std::string& path);

// dir/name, with no doubled slash; name alone when dir is empty.
std::string join(const std::string& dir, const std::string& name);

// The directories of a colon-separated search list (PATH when list is null), empty entries
// left out: the current directory is never searched by accident.
std::vector<std::string> path_entries(const char* list = nullptr);

// Each directory of the list in order until look (a directory to an optional) finds something.
template <class Look> auto search_path(Look look, const char* list = nullptr) -> decltype(look(std::string())) {
    for (const std::string& dir : path_entries(list))
        if (auto found = look(dir)) return found;
    return {};
}

// The first program file named exactly name in a directory of the list (PATH when null).
std::optional<std::string> find_on_path(const std::string& name, const char* list = nullptr);

// The entries of dir whose names equal name but for letter case, sorted so that the choice
// among several is the same every time.
std::vector<std::string> entries_ignoring_case(const std::string& dir, std::string_view name);

// The name without a trailing ".exe" or ".com" in any case; the name itself when it has neither.
std::string_view without_dos_extension(std::string_view name);

// A finished child's wait status as a shell reports it: its exit status, 128 plus the signal
// that ended it, or -1 when it neither exited nor was killed.
int exit_code(int status);

} // namespace zelvane::host
