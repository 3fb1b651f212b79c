// F12: the picture as video memory shows it through the palette, at its native size and without
// the pointer, written as a numbered PNG where a user looks for pictures.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "zelvane/machine.h"

namespace zelvane::display {

// Looks up an environment variable (null when unset).
using Environment = std::function<const char*(const char*)>;

// The folder for screenshots: ZELVANE_SCREENSHOTS when set; else a zelvane folder in the
// desktop's pictures folder (XDG_PICTURES_DIR from the environment, else from user-dirs.dirs in
// XDG_CONFIG_HOME or ~/.config); else ~/Pictures/zelvane.  Empty when there is no home either.
std::filesystem::path screenshot_folder(const Environment& env);

// XDG_PICTURES_DIR from a user-dirs.dirs file as xdg-user-dirs writes it ("$HOME/Pictures" or an
// absolute path, quoted), with $HOME as home; nothing when the file names none.
std::optional<std::filesystem::path> pictures_from_user_dirs(const std::filesystem::path& file,
                                                             const std::filesystem::path& home);

// Writes zelvane-NNN.png with the first free number into `folder` (made when missing); returns
// the file's path, or nothing with the reason in `error`.
std::optional<std::filesystem::path> write_numbered_screenshot(const Video& video, const std::filesystem::path& folder,
                                                               std::string* error);

} // namespace zelvane::display
