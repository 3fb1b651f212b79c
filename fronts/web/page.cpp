// Looking up the embedded files by the path a request names.
#include "page.h"

namespace zelvane::web {

const PageFile* find_page_file(std::string_view path) {
    if (path == "/") path = "/index.html";
    for (const PageFile& file : page_files())
        if (file.path == path) return &file;
    return nullptr;
}

} // namespace zelvane::web
