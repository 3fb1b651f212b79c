// The command interpreter's two halves that the test driver shares: splitting a command line
// into words and redirections, and finding a program by its DOS name; and whether a program's
// process is still there.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane {

struct CommandLine {
    std::vector<std::string> words;    // the program's name, then its arguments
    std::optional<std::string> output; // "> FILE" or ">> FILE"; "nul" becomes /dev/null
    bool append = false;               // ">>"
};

// Splits on blanks and tabs; '>' and '>>' (with or without a blank before the target) redirect
// standard output.  Nothing else is special: no quotes, no pipes, no variables.
CommandLine parse_command(std::string_view line);

// Finds a program as DOS did: in dir first, then beside the running executable, then along
// PATH; letter case does not matter and "name.exe" (or ".com") also finds "name".  A name with
// a slash is taken as a path relative to dir.  Returns the path to run, or nothing.
std::optional<std::string> find_program(const std::string& name, const std::string& dir = ".");

// True when the process still exists (signal 0 reaches it or is refused only by permission).
bool process_alive(std::int32_t pid);

} // namespace zelvane
