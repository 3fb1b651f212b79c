// Lines, outlines, filled shapes and copies on an indexed canvas; clipping is the canvas's.
#include "zelvane/render/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace zelvane::render {

void line(Canvas& canvas, Point a, Point b, std::uint8_t colour, std::uint16_t pattern) {
    // Bresenham; long lines far outside the canvas are walked in full, which the small pictures
    // here never mind.
    int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int step = 0;
    for (Point p = a;;) {
        if (pattern & (0x8000u >> (step & 15))) canvas.set(p.x, p.y, colour);
        ++step;
        if (p == b) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            p.x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            p.y += sy;
        }
    }
}

void polyline(Canvas& canvas, std::span<const Point> points, std::uint8_t colour, bool closed) {
    for (std::size_t i = 1; i < points.size(); ++i)
        line(canvas, points[i - 1], points[i], colour);
    if (closed && points.size() > 2) line(canvas, points.back(), points.front(), colour);
}

void rectangle(Canvas& canvas, Point a, Point b, std::uint8_t colour) {
    line(canvas, {a.x, a.y}, {b.x, a.y}, colour);
    line(canvas, {b.x, a.y}, {b.x, b.y}, colour);
    line(canvas, {b.x, b.y}, {a.x, b.y}, colour);
    line(canvas, {a.x, b.y}, {a.x, a.y}, colour);
}

void fill_rect(Canvas& canvas, Point a, Point b, std::uint8_t colour) {
    for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y)
        for (int x = std::min(a.x, b.x); x <= std::max(a.x, b.x); ++x)
            canvas.set(x, y, colour);
}

void bevel(Canvas& canvas, Rect r, std::uint8_t light, std::uint8_t dark, std::uint8_t outer_light,
           std::uint8_t outer_dark) {
    int x = r.x, y = r.y, mx = r.right(), my = r.bottom();
    line(canvas, {x, y}, {mx - 1, y}, outer_light);
    line(canvas, {x, y}, {x, my - 1}, outer_light);
    line(canvas, {x + 1, y + 1}, {mx - 2, y + 1}, light);
    line(canvas, {x + 1, y + 1}, {x + 1, my - 2}, light);
    line(canvas, {mx, y}, {mx, my}, outer_dark);
    line(canvas, {x, my}, {mx, my}, outer_dark);
    line(canvas, {mx - 1, y + 1}, {mx - 1, my - 1}, dark);
    line(canvas, {x + 1, my - 1}, {mx - 1, my - 1}, dark);
}

void fill_polygon(Canvas& canvas, std::span<const Point> corners, std::uint8_t colour) {
    if (corners.size() < 3) return;
    int top = corners[0].y, bottom = corners[0].y;
    for (Point p : corners) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    top = std::max(top, canvas.clip().y);
    bottom = std::min(bottom, canvas.clip().bottom());
    std::vector<double> crossings;
    for (int y = top; y <= bottom; ++y) {
        double cy = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            Point p = corners[i], q = corners[(i + 1) % corners.size()];
            double py = p.y + 0.5, qy = q.y + 0.5;
            if ((py <= cy) == (qy <= cy)) continue; // edge does not cross this row's centre
            double t = (cy - py) / (qy - py);
            crossings.push_back(p.x + 0.5 + t * (q.x - p.x));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // pixels whose centre lies in [left, right); a span narrower than a pixel still gets
            // one, so thin slivers leave no gaps
            int x0 = static_cast<int>(std::ceil(crossings[i] - 0.5));
            int x1 = static_cast<int>(std::ceil(crossings[i + 1] - 0.5)) - 1;
            if (x1 < x0) x1 = x0 = static_cast<int>(std::floor((crossings[i] + crossings[i + 1]) / 2));
            for (int x = x0; x <= x1; ++x)
                canvas.set(x, y, colour);
        }
    }
}

void circle(Canvas& canvas, Point c, int radius, std::uint8_t colour) {
    int x = radius, y = 0, err = 1 - radius;
    while (x >= y) {
        const Point octants[] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (Point o : octants)
            canvas.set(c.x + o.x, c.y + o.y, colour);
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
}

void fill_circle(Canvas& canvas, Point c, int radius, std::uint8_t colour) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius + radius) canvas.set(c.x + dx, c.y + dy, colour);
}

void blit(Canvas& dst, const Canvas& src, int x, int y, std::optional<std::uint8_t> transparent) {
    for (int sy = 0; sy < src.height(); ++sy)
        for (int sx = 0; sx < src.width(); ++sx) {
            std::uint8_t c = src.at(sx, sy);
            if (transparent && c == *transparent) continue;
            dst.set(x + sx, y + sy, c);
        }
}

Canvas scaled(const Canvas& src, int factor) {
    Canvas out(src.width() * factor, src.height() * factor);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.set(x, y, src.at(x / factor, y / factor));
    return out;
}

void recolour(Canvas& canvas, Rect r, std::uint8_t from, std::uint8_t to) {
    for (int y = r.y; y <= r.bottom(); ++y)
        for (int x = r.x; x <= r.right(); ++x)
            if (canvas.bounds().contains(x, y) && canvas.at(x, y) == from) canvas.set(x, y, to);
}

} // namespace zelvane::render
