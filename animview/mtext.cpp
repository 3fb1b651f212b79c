// The static text: lines ended by CR or LF, 16 pixels apart, drawn once at the first step.
#include "mtext.h"
#include "app.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr std::size_t kLineBytes = 128; // longer lines lose their tail

bool line_end(char c) {
    return c == '\r' || c == '\n';
}

// Hands every line that a CR or LF ends to on_line; the bytes after the last end make no line.
template <typename OnLine> void each_line(const std::string& text, OnLine on_line) {
    std::array<char, kLineBytes + 1> buffer{};
    std::size_t used = 0;
    for (char c : text) {
        if (line_end(c)) {
            buffer[used] = 0;
            on_line(buffer.data());
            used = 0;
        } else if (used < kLineBytes) {
            buffer[used++] = c;
        }
    }
}

} // namespace

MText::MText(int x, int y, const char* idname, const char* text1, int fast)
    : MObj(x, y, 0, 16, idname), fastput(static_cast<std::int16_t>(fast)), color(0), text(text1 ? text1 : "") {
    int widest = 0;
    int lines = 0;
    each_line(text, [&](const char* row) {
        widest = std::max(widest, Length(row));
        ++lines;
    });
    W = static_cast<std::int16_t>(widest);
    H = static_cast<std::int16_t>(16 * lines);
    firstrun = 1;
}

// The background is not cleared first.
void MText::UnFocus() {
    Mouse m(1);
    int line_y = Y;
    each_line(text, [&](const char* row) {
        if (fastput == 1)
            Write(reinterpret_cast<const unsigned char*>(row), X, line_y, color);
        else
            Write(row, X, line_y, color);
        line_y += 16;
    });
}

int MText::Process() {
    if (firstrun) {
        firstrun = 0;
        UnFocus();
    }
    return 1;
}
