// Reads a byte of every data file, as the programs will.
#include "data_check.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvane::web {

namespace fs = std::filesystem;

std::string unreadable_data(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return "cannot read the folder " + folder.string() + ": " + ec.message();
    for (const fs::directory_entry& entry : it) {
        std::error_code type_ec;
        if (entry.is_directory(type_ec)) continue;
        // a link that leads nowhere is a file the programs cannot open either
        const int fd = open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int why = fd < 0 ? errno : 0;
        if (fd >= 0) {
            struct stat st {};
            char byte = 0;
            if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && read(fd, &byte, 1) < 0) why = errno;
            close(fd);
        }
        if (why) return "cannot read " + entry.path().string() + ": " + std::strerror(why);
    }
    return {};
}

} // namespace zelvane::web
