// What every benchmark prints: one line a figure, as scripts/bench reads them into its table,
//   BENCH name value unit reference-value reference-unit ratio what the reference is
// (ratio = value / reference), and the median of repeated runs.
#pragma once
#include <string_view>
#include <vector>

namespace zelvane::test {

// A figure beside the reference measured in the same run.
void bench_line(std::string_view name, double value, std::string_view unit, double reference,
                std::string_view reference_unit, std::string_view what);
// A figure without a reference (its reference columns are "-").
void bench_line(std::string_view name, double value, std::string_view unit, std::string_view what);

double median(std::vector<double> values);

} // namespace zelvane::test
