// Snapshots of the screen as PNG files, written through libpng.
#include "zelvane/drive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>

namespace zelvane::drive {

bool write_png(const std::string& path, ScreenSize size, const std::vector<std::uint8_t>& rgb, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    // Three bytes a pixel, so 320 by 200 needs 192000. Checked before the file is opened, so a
    // mismatch does not empty an existing picture.
    if (rgb.size() != static_cast<std::size_t>(size.width) * size.height * 3) return fail("picture size mismatch");
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return fail(std::strerror(errno));
    // a picture that could not be written whole is not left behind
    auto fail_written = [&](const std::string& why) {
        file.reset();
        std::remove(path.c_str());
        return fail(why);
    };
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return fail("libpng could not start");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return fail("libpng could not start");
    }
    // With no error handlers given, libpng reports a failure by jumping back here from any call
    // below, so this must be set before the first of them.
    if (setjmp(png_jmpbuf(png))) {
        const int why = errno; // libpng gives up on the first short write
        png_destroy_write_struct(&png, &info);
        return fail_written(why ? std::strerror(why) : "libpng failed to write");
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(size.width), static_cast<png_uint_32>(size.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size.height; ++y)
        png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * size.width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The flush brings out write errors while file still owns the stream. release() then hands it
    // to fclose, so that it is closed once and a failing close is noticed too. The reason is
    // turned into text before fail_written closes and removes the file, which could change errno.
    if (std::fflush(file.get()) != 0 || std::fclose(file.release()) != 0) return fail_written(std::strerror(errno));
    return true;
}

} // namespace zelvane::drive
