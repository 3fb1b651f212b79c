// F12: the picture as video memory shows it through the palette, at its native size, written as
// a numbered PNG into the current directory.
#pragma once
#include <optional>
#include <string>

#include "picture.h"

namespace zelvane::display {

// Writes zelvane-NNN.png with the first free number; returns the name.
std::optional<std::string> write_numbered_screenshot(const Frame& frame, std::string* error);

} // namespace zelvane::display
