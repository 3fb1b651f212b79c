/*
 * Formats a measured figure, and its reference where there is one, as one BENCH line on standard
 * output. Both forms of the call turn their numbers into text first and share one printing step,
 * which is how a missing value can stand as "-" in an unchanged set of columns.
 */
#include "zelvane/test/bench_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace zelvane::test {

namespace {

// Four significant digits, never in exponent form: the table lines its columns up as text.
std::string number(double v) {
    const double size = std::fabs(v);
    // Decimals shrink as the size grows: 123.456 gets one and prints as 123.5, while 0.005 gets
    // six and prints as 0.005000.
    const int decimals = size >= 1000 ? 0 : size >= 100 ? 1 : size >= 10 ? 2 : size >= 1 ? 3 : 4 + (size < 0.01) * 2;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

void print(std::string_view name, const std::string& value, std::string_view unit, const std::string& reference,
           std::string_view reference_unit, const std::string& ratio, std::string_view what) {
    // A string_view need not end in a zero byte, so its length goes along as the precision.
    std::printf("BENCH %.*s %s %.*s %s %.*s %s %.*s\n", static_cast<int>(name.size()), name.data(), value.c_str(),
                static_cast<int>(unit.size()), unit.data(), reference.c_str(), static_cast<int>(reference_unit.size()),
                reference_unit.data(), ratio.c_str(), static_cast<int>(what.size()), what.data());
    std::fflush(stdout);
}

} // namespace

void bench_line(std::string_view name, double value, std::string_view unit, double reference,
                std::string_view reference_unit, std::string_view what) {
    print(name, number(value), unit, number(reference), reference_unit,
          reference != 0 ? number(value / reference) : "-", what);
}

void bench_line(std::string_view name, double value, std::string_view unit, std::string_view what) {
    print(name, number(value), unit, "-", "-", "-", what);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // An even count gives the upper of the two middle values: 3 for 1, 2, 3, 4.
    return values[values.size() / 2];
}

} // namespace zelvane::test
