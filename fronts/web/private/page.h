// The page's files, compiled into the server: a request names one of these or nothing.  No
// path from a request ever reaches the file system.
#pragma once
#include <span>
#include <string_view>

namespace zelvane::web {

struct PageFile {
    std::string_view path; // "/index.html"
    std::string_view type; // its Content-Type
    std::string_view body;
};

std::span<const PageFile> page_files();
// The file a request's path names ("/" is the page itself), or null.
const PageFile* find_page_file(std::string_view path);

} // namespace zelvane::web
