// The benchmark's own small FLI writer: byte-run lines for the first picture and one changed
// span per line for each delta, the shapes an animation package writes for a moving object.
#include "synthetic_fli.h"

#include <algorithm>
#include <array>
#include "zelvane/little_endian.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Screen = std::vector<std::uint8_t>;
constexpr int kW = 320, kH = 200;

Bytes chunk(unsigned type, const Bytes& data) {
    Bytes b;
    zelvane::put_le32(b, static_cast<std::uint32_t>(data.size() + 6));
    zelvane::put_le16(b, type);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes frame(const std::vector<Bytes>& chunks) {
    Bytes body;
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    zelvane::put_le32(b, static_cast<std::uint32_t>(body.size() + 16));
    zelvane::put_le16(b, 0xF1FA);
    zelvane::put_le16(b, static_cast<unsigned>(chunks.size()));
    b.resize(b.size() + 8, 0);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Screen picture(int t) {
    Screen s(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            s[y * kW + x] = static_cast<std::uint8_t>(16 + (x / 8 + y / 10) % 48);
    const int cx = 40 + (t * 5) % 240, cy = 100 + (t % 40 < 20 ? t % 20 : 20 - t % 20) * 3 - 30;
    for (int y = std::max(0, cy - 30); y < std::min(kH, cy + 30); ++y)
        for (int x = std::max(0, cx - 30); x < std::min(kW, cx + 30); ++x) {
            const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d < 900) s[y * kW + x] = static_cast<std::uint8_t>(200 + d / 60);
        }
    const int bar = (t * 3) % (kH - 20);
    for (int y = bar; y < bar + 20; ++y)
        for (int x = 250; x < 300; ++x)
            s[y * kW + x] = static_cast<std::uint8_t>(100 + (x + y + t) % 8);
    return s;
}

Bytes byte_run(const Screen& s) {
    Bytes d;
    for (int y = 0; y < kH; ++y) {
        const std::uint8_t* line = s.data() + y * kW;
        Bytes packets;
        int count = 0;
        for (int x = 0; x < kW;) {
            int same = 1;
            while (x + same < kW && same < 127 && line[x + same] == line[x])
                ++same;
            if (same >= 3) {
                packets.push_back(static_cast<std::uint8_t>(same));
                packets.push_back(line[x]);
                x += same;
            } else {
                int n = 0;
                while (x + n < kW && n < 128 &&
                       !(x + n + 2 < kW && line[x + n] == line[x + n + 1] && line[x + n] == line[x + n + 2]))
                    ++n;
                n = std::max(n, 1);
                packets.push_back(static_cast<std::uint8_t>(-n));
                packets.insert(packets.end(), line + x, line + x + n);
                x += n;
            }
            ++count;
        }
        d.push_back(static_cast<std::uint8_t>(std::min(count, 255)));
        d.insert(d.end(), packets.begin(), packets.end());
    }
    return chunk(15, d);
}

Bytes line_delta(const Screen& from, const Screen& to) {
    int first = 0, last = kH - 1;
    auto same_line = [&](int y) {
        return std::equal(from.begin() + y * kW, from.begin() + (y + 1) * kW, to.begin() + y * kW);
    };
    while (first < kH && same_line(first))
        ++first;
    if (first == kH) return {};
    while (same_line(last))
        --last;
    Bytes d;
    zelvane::put_le16(d, first);
    zelvane::put_le16(d, last - first + 1);
    for (int y = first; y <= last; ++y) {
        const std::uint8_t* a = from.data() + y * kW;
        const std::uint8_t* b = to.data() + y * kW;
        int lo = 0, hi = kW - 1;
        while (lo < kW && a[lo] == b[lo])
            ++lo;
        if (lo == kW) {
            d.push_back(0);
            continue;
        }
        while (a[hi] == b[hi])
            --hi;
        Bytes packets;
        int count = 0, x = 0;
        while (lo - x > 255) {
            packets.insert(packets.end(), {255, 0});
            x += 255;
            ++count;
        }
        int skip = lo - x;
        for (x = lo; x <= hi;) {
            const int n = std::min(127, hi - x + 1);
            packets.push_back(static_cast<std::uint8_t>(skip));
            packets.push_back(static_cast<std::uint8_t>(n));
            packets.insert(packets.end(), b + x, b + x + n);
            x += n;
            skip = 0;
            ++count;
        }
        d.push_back(static_cast<std::uint8_t>(count));
        d.insert(d.end(), packets.begin(), packets.end());
    }
    return chunk(12, d);
}

} // namespace

std::vector<std::uint8_t> synthetic_fli(int frames) {
    Bytes colours;
    zelvane::put_le16(colours, 1);
    colours.push_back(0);
    colours.push_back(0); // 256 colours
    for (int i = 0; i < 256; ++i) {
        colours.push_back(static_cast<std::uint8_t>(i % 64));
        colours.push_back(static_cast<std::uint8_t>((i * 3) % 64));
        colours.push_back(static_cast<std::uint8_t>(63 - i % 64));
    }
    std::vector<Bytes> body;
    Screen previous = picture(0);
    body.push_back(frame({chunk(11, colours), byte_run(previous)}));
    for (int t = 1; t <= frames; ++t) { // the last pass is the ring frame back to the first picture
        const Screen next = picture(t == frames ? 0 : t);
        const Bytes delta = line_delta(previous, next);
        body.push_back(delta.empty() ? frame({}) : frame({delta}));
        previous = next;
    }
    Bytes out;
    std::size_t size = 128;
    for (const Bytes& f : body)
        size += f.size();
    zelvane::put_le32(out, static_cast<std::uint32_t>(size));
    zelvane::put_le16(out, 0xAF11);
    zelvane::put_le16(out, static_cast<unsigned>(frames));
    zelvane::put_le16(out, kW);
    zelvane::put_le16(out, kH);
    zelvane::put_le16(out, 8);
    zelvane::put_le16(out, 0);
    zelvane::put_le16(out, 5);
    out.resize(128, 0);
    for (const Bytes& f : body)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}
