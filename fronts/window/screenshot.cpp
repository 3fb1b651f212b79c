// Numbered PNG screenshots of the window's picture, through libpng, in the desktop's pictures folder.
#include "screenshot.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <png.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "zelvane/screen.h"

namespace zelvane::display {
namespace fs = std::filesystem;
namespace {

// An empty variable counts as unset, so screenshot_folder moves on to its next choice instead of
// building a path from an empty string.
const char* set(const Environment& env, const char* name) {
    const char* v = env(name);
    return v && *v ? v : nullptr;
}

} // namespace

// XDG_PICTURES_DIR="$HOME/Pictures" as xdg-user-dirs writes it: a quoted absolute path or one
// that starts with $HOME.
std::optional<fs::path> pictures_from_user_dirs(const fs::path& file, const fs::path& home) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        const auto at = line.find_first_not_of(" \t");
        // The key must be the first thing after any blanks, so a line commented out with # is
        // skipped.
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        std::string value = line.substr(at + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // "$HOME/Pictures" leaves "/Pictures", then "Pictures", and gives home/Pictures; a bare
        // "$HOME/" gives home itself. The leading slashes have to go because joining a path with
        // an absolute one discards the left side, which would lose home.
        if (value.rfind("$HOME", 0) == 0) {
            std::string rest = value.substr(5);
            while (!rest.empty() && rest.front() == '/')
                rest.erase(0, 1);
            return rest.empty() ? home : home / rest;
        }
        // A value that is neither under $HOME nor absolute is passed over, and the search goes on
        // with the next line.
        if (!value.empty() && value.front() == '/') return fs::path(value);
    }
    return std::nullopt;
}

namespace {

// Takes over fd: fclose closes it through the stream, or close does when no stream can be made.
// The caller must not use it afterwards. rgb holds three bytes a pixel, rows top to bottom without
// padding, so at width 640 row 2 starts at byte 3840.
bool write_png(const fs::path& path, int fd, ScreenSize size, const std::vector<std::uint8_t>& rgb,
               std::string* error) {
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        if (error) *error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    // libpng reports an error by jumping back here, where setjmp then returns nonzero: the writing
    // is skipped and control falls through to the shared cleanup. png, info and file keep their
    // values across the jump because nothing assigns them after this line.
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(size.width), static_cast<png_uint_32>(size.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < size.height; ++y)
            png_write_row(png, const_cast<png_byte*>(&rgb[static_cast<size_t>(y) * size.width * 3]));
        png_write_end(png, nullptr);
    }
    // Taken before the cleanup, since destroying the structures and closing the file may change
    // errno.
    int why = ok ? 0 : errno; // libpng gives up on the first short write; errno says why
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // a full disk or the file size limit shows at the latest when the last bytes go out
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (!ok) {
        if (error)
            *error = "cannot write " + path.string() + (why ? std::string(": ") + std::strerror(why) : std::string());
        std::error_code ec;
        fs::remove(path, ec); // no half picture is left behind
    }
    return ok;
}

} // namespace

fs::path screenshot_folder(const Environment& env) {
    if (const char* chosen = set(env, "ZELVANE_SCREENSHOTS")) return fs::path(chosen);
    if (const char* pictures = set(env, "XDG_PICTURES_DIR")) return fs::path(pictures) / "zelvane";
    // Without HOME the search ends here even if XDG_CONFIG_HOME is set: both the $HOME entries of
    // user-dirs.dirs and the last fallback need it.
    const char* home = set(env, "HOME");
    if (!home) return {};
    const fs::path config = set(env, "XDG_CONFIG_HOME") ? fs::path(env("XDG_CONFIG_HOME")) : fs::path(home) / ".config";
    // A missing or unreadable user-dirs.dirs yields no lines and so no value, which leads to the
    // fallback below.
    if (auto pictures = pictures_from_user_dirs(config / "user-dirs.dirs", home)) return *pictures / "zelvane";
    return fs::path(home) / "Pictures" / "zelvane";
}

std::optional<fs::path> write_numbered_screenshot(const Video& video, const fs::path& folder, std::string* error) {
    if (folder.empty()) {
        if (error) *error = "no folder for screenshots (HOME is not set)";
        return std::nullopt;
    }
    std::error_code ec;
    // Makes missing parents too; a folder that already exists is not an error.
    fs::create_directories(folder, ec);
    if (ec) {
        if (error) *error = "cannot make " + folder.string() + ": " + ec.message();
        return std::nullopt;
    }
    const ScreenSize size = screen_size(video);
    const std::vector<std::uint8_t> rgb = render_screen(video);
    // Numbers run from 1 to 9999, padded to at least three digits: 7 gives zelvane-007.png, 1000
    // gives zelvane-1000.png. A gap is filled first, so with 001 and 003 present the next picture
    // is 002.
    for (int n = 1; n < 10000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "zelvane-%03d.png", n);
        const fs::path path = folder / name;
        // O_EXCL: a picture written meanwhile by another window is never overwritten
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only a taken name moves on to the next number. Another failure, such as a folder without
        // write permission, would most likely repeat for each number, so it ends the search.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            if (error) *error = "cannot write " + path.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (!write_png(path, fd, size, rgb, error)) return std::nullopt;
        return path;
    }
    if (error) *error = "no free screenshot number in " + folder.string();
    return std::nullopt;
}

} // namespace zelvane::display
