// The chunk encodings, in the FLI format's own terms:
//   colour (11): a count of packets; each skips some colour registers and sets the next n (0 means
//     256) from 6-bit red, green, blue triples.
//   byte run (15): every line of the picture in turn: a packet count byte (not relied on by
//     players), then packets of a signed count: positive, the next byte repeated that many times;
//     negative, that many bytes copied as they stand.
//   line delta (12): the first changed line, the number of lines that follow it up to the last
//     changed one; per line a packet count, and per packet a column skip and a signed count:
//     positive, that many bytes copied; negative, the next byte repeated that many times.
//   copy (16): the picture's bytes as they are.
#include "anim/fli_chunks.h"

#include <algorithm>
#include <span>
#include "zelvane/little_endian.h"

namespace zelvane::anim {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::span<const std::uint8_t> row(const Picture& picture, int y) {
    return std::span<const std::uint8_t>(picture).subspan(std::size_t(y) * fli_width, fli_width);
}

// How many times the byte at `at` repeats from there, up to `limit`.
int run_length(std::span<const std::uint8_t> line, int at, int limit) {
    int n = 1;
    while (at + n < int(line.size()) && n < limit && line[at + n] == line[at])
        ++n;
    return n;
}

// One line as byte-run packets: runs of three or more repeat, the rest is copied.
void byte_run_line(Bytes& out, std::span<const std::uint8_t> line) {
    const std::size_t count_at = out.size();
    out.push_back(0);
    int packets = 0;
    for (int x = 0; x < int(line.size());) {
        const int run = run_length(line, x, 127);
        if (run >= 3) {
            out.push_back(std::uint8_t(run));
            out.push_back(line[x]);
            x += run;
        } else {
            int n = 0;
            while (x + n < int(line.size()) && n < 128 && run_length(line, x + n, 3) < 3)
                ++n;
            out.push_back(std::uint8_t(-n));
            out.insert(out.end(), line.begin() + x, line.begin() + x + n);
            x += n;
        }
        ++packets;
    }
    out[count_at] = std::uint8_t(std::min(packets, 255));
}

// The bytes [from, to) of a line as line-delta packets, the first after a column skip of `skip`
// and the others right after the one before.
int delta_span(Bytes& out, std::span<const std::uint8_t> line, int skip, int from, int to) {
    int packets = 0;
    for (int x = from; x < to;) {
        out.push_back(std::uint8_t(packets == 0 ? skip : 0));
        const int run = run_length(line.first(std::size_t(to)), x, 128);
        if (run >= 4) {
            out.push_back(std::uint8_t(-run));
            out.push_back(line[x]);
            x += run;
        } else {
            int n = 0;
            while (x + n < to && n < 127 && run_length(line.first(std::size_t(to)), x + n, 4) < 4)
                ++n;
            out.push_back(std::uint8_t(n));
            out.insert(out.end(), line.begin() + x, line.begin() + x + n);
            x += n;
        }
        ++packets;
    }
    return packets;
}

// One line's changes. Unchanged stretches of one or two pixels are sent along with the changes
// around them, which costs no more than a new packet; a skip longer than a byte can count is
// made in steps of 255 that each send one unchanged pixel.
void delta_line(Bytes& out, std::span<const std::uint8_t> before, std::span<const std::uint8_t> after) {
    const std::size_t count_at = out.size();
    out.push_back(0);
    int packets = 0;
    const int width = int(after.size());
    int x = 0;
    while (true) {
        int start = x;
        while (start < width && before[start] == after[start])
            ++start;
        if (start == width) break;
        while (start - x > 255) {
            out.push_back(255);
            out.push_back(1);
            out.push_back(after[x + 255]);
            ++packets;
            x += 256;
        }
        int end = start + 1;
        while (end < width) {
            if (before[end] != after[end]) {
                ++end;
                continue;
            }
            int gap = end;
            while (gap < width && before[gap] == after[gap])
                ++gap;
            if (gap < width && gap - end <= 2)
                end = gap;
            else
                break;
        }
        packets += delta_span(out, after, start - x, start, end);
        x = end;
    }
    out[count_at] = std::uint8_t(packets);
}

} // namespace

Bytes colour_chunk(const Palette& palette) {
    Bytes out;
    put_le16(out, 1);
    out.push_back(0); // skip no registers
    out.push_back(0); // and set all 256
    for (const Colour& c : palette) {
        out.push_back(c.red & 63);
        out.push_back(c.green & 63);
        out.push_back(c.blue & 63);
    }
    return out;
}

Bytes byte_run_chunk(const Picture& picture) {
    Bytes out;
    for (int y = 0; y < fli_height; ++y)
        byte_run_line(out, row(picture, y));
    return out;
}

Bytes copy_chunk(const Picture& picture) {
    return Bytes(picture.begin(), picture.end());
}

std::optional<Bytes> line_delta_chunk(const Picture& before, const Picture& after) {
    int first = 0;
    while (first < fli_height && std::ranges::equal(row(before, first), row(after, first)))
        ++first;
    if (first == fli_height) return std::nullopt;
    int last = fli_height - 1;
    while (std::ranges::equal(row(before, last), row(after, last)))
        --last;
    Bytes out;
    put_le16(out, unsigned(first));
    put_le16(out, unsigned(last - first + 1));
    for (int y = first; y <= last; ++y)
        delta_line(out, row(before, y), row(after, y));
    return out;
}

} // namespace zelvane::anim
