// Whether the courseware's data can be read by the sessions: a data folder whose files the
// server's user may not read gives blank pictures and dead clicks, so the server says so at start.
#pragma once
#include <filesystem>
#include <string>

namespace zelvane::web {

// Empty when every file of the folder (not its subfolders) can be opened and read; otherwise a
// sentence naming the first file that cannot and why.
std::string unreadable_data(const std::filesystem::path& folder);

} // namespace zelvane::web
