// Two-dimensional drawing on an indexed canvas: lines, outlines, filled shapes, copies and
// scaling. Everything clips to the canvas's clip rectangle.
#pragma once

#include "zelvane/render/image.h"

#include <cstdint>
#include <optional>
#include <span>

namespace zelvane::render {

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A line with both end points drawn. pattern is a 16-pixel on/off mask repeated along the line
// (most significant bit first), 0xFFFF for solid, 0xCCCC for dots.
void line(Canvas& canvas, Point a, Point b, std::uint8_t colour, std::uint16_t pattern = 0xFFFF);
void polyline(Canvas& canvas, std::span<const Point> points, std::uint8_t colour, bool closed = false);

// Outline and solid rectangle with both corners inclusive, the corners in any order.
void rectangle(Canvas& canvas, Point a, Point b, std::uint8_t colour);
void fill_rect(Canvas& canvas, Point a, Point b, std::uint8_t colour);

// A raised or sunken two-pixel bevel around r (light top/left, dark bottom/right when raised).
void bevel(Canvas& canvas, Rect r, std::uint8_t light, std::uint8_t dark, std::uint8_t outer_light,
           std::uint8_t outer_dark);

// A polygon filled by pixel centres, even-odd rule; any number of corners, convex or not.
// Corners name pixels; like most rasterisers the fill takes the pixels whose centres lie
// inside, so a rectangle (2,2)-(6,5) fills x 2-5, y 2-4 (use fill_rect for inclusive boxes).
void fill_polygon(Canvas& canvas, std::span<const Point> corners, std::uint8_t colour);

void circle(Canvas& canvas, Point centre, int radius, std::uint8_t colour);
void fill_circle(Canvas& canvas, Point centre, int radius, std::uint8_t colour);

// Copies src with its top-left at (x, y); pixels equal to transparent are left out.
void blit(Canvas& dst, const Canvas& src, int x, int y, std::optional<std::uint8_t> transparent = {});

// Every pixel repeated factor times across and down.
Canvas scaled(const Canvas& src, int factor);

// Every pixel of colour from in r turned into to.
void recolour(Canvas& canvas, Rect r, std::uint8_t from, std::uint8_t to);

} // namespace zelvane::render
