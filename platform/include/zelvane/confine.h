// The folders a session's programs may open files in.  A server that runs sessions for others
// names them in ZELVANE_CONFINE (folders separated by ':', the session's own first); every data
// file a program opens by a DOS name is then checked against them.  Without the setting every
// name is allowed, as on the learner's own machine.
#pragma once
#include <string>
#include <vector>

namespace zelvane {

inline constexpr const char* kConfineVariable = "ZELVANE_CONFINE";
inline constexpr std::size_t kLongestName = 255;

// True when name may be opened: a relative name of at most kLongestName bytes without a ".."
// part, which (the links in it followed, or its folder's for a file not yet made) lies inside
// one of the folders.  An empty list of folders allows every name.
bool name_allowed(const char* name, const std::vector<std::string>& folders);

// The folders of ZELVANE_CONFINE, read once per process.
const std::vector<std::string>& confined_folders();

} // namespace zelvane
