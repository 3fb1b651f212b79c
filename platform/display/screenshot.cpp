// Numbered PNG screenshots of the window's picture, through libpng.
#include "screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <png.h>

namespace zelvane::display {
namespace {

bool write_png(const std::string& path, const Frame& frame, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, frame.size.width, frame.size.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < frame.size.height; ++y)
            png_write_row(png, const_cast<png_byte*>(&frame.rgb[static_cast<size_t>(y) * frame.size.width * 3]));
        png_write_end(png, nullptr);
    }
    int why = ok ? 0 : errno; // libpng gives up on the first short write; errno says why
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // a full disk or the file size limit shows at the latest when the last bytes go out
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (!ok) {
        if (error) *error = "cannot write " + path + (why ? std::string(": ") + std::strerror(why) : std::string());
        std::remove(path.c_str()); // no half picture is left behind
    }
    return ok;
}

} // namespace

std::optional<std::string> write_numbered_screenshot(const Frame& frame, std::string* error) {
    for (int n = 1; n < 1000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "zelvane-%03d.png", n);
        if (std::filesystem::exists(name)) continue;
        if (!write_png(name, frame, error)) return std::nullopt;
        return std::string(name);
    }
    if (error) *error = "no free screenshot number";
    return std::nullopt;
}

} // namespace zelvane::display
