// Pictures in memory: an indexed canvas (one palette index per pixel, up to 256 colours) and a
// true-colour image, the two things every generator draws into and every writer reads from.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zelvane::render {

// An 8-bit colour as palettes and files store it.
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A light or surface colour in linear 0..1 units, as the shading works with it.
struct Colour {
    double r = 0, g = 0, b = 0;
};

// The VGA's 16 colours as the graphics mode starts with them: 0 black, 1 blue, ... 15 white.
using Palette16 = std::array<Rgb, 16>;
const Palette16& vga_palette();

// A rectangle by its top-left corner and size, in pixels.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w - 1; }
    int bottom() const { return y + h - 1; }
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// Palette indices in rows from the top. Every write goes through set(), which honours the clip
// rectangle (the whole canvas unless narrowed), so drawing code never checks bounds itself.
class Canvas {
  public:
    Canvas(int width, int height, std::uint8_t fill = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    Rect bounds() const { return {0, 0, width_, height_}; }

    std::uint8_t at(int x, int y) const { return pixels_[index(x, y)]; }
    void set(int x, int y, std::uint8_t colour) {
        if (clip_.contains(x, y)) pixels_[index(x, y)] = colour;
    }
    void fill(std::uint8_t colour);

    // Narrows drawing to r (intersected with the canvas); reset_clip() opens the whole canvas.
    void set_clip(Rect r);
    void reset_clip() { clip_ = bounds(); }
    Rect clip() const { return clip_; }

    std::span<const std::uint8_t> pixels() const { return pixels_; }
    std::span<const std::uint8_t> row(int y) const {
        return std::span(pixels_).subspan(index(0, y), static_cast<std::size_t>(width_));
    }
    std::uint8_t max_index() const;

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }
    int width_, height_;
    Rect clip_;
    std::vector<std::uint8_t> pixels_;
};

// True-colour pixels in rows from the top, what the 3D renderer produces.
class RgbImage {
  public:
    RgbImage(int width, int height, Rgb fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int x, int y) const { return pixels_[index(x, y)]; }
    Rgb& at(int x, int y) { return pixels_[index(x, y)]; }
    std::span<const Rgb> pixels() const { return pixels_; }

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }
    int width_, height_;
    std::vector<Rgb> pixels_;
};

// The palette colour of every pixel: how a canvas looks on a screen with that palette.
RgbImage to_rgb(const Canvas& canvas, std::span<const Rgb> palette);

} // namespace zelvane::render
