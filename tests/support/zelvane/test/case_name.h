// The names ctest lists for the cases of a table: words a filter and a history of failures can
// hold on to, the same in every build, never the bytes of the case.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zelvane::test {

// The text made a test name: every letter and digit kept, every run of anything else one
// underscore, none at either end ("-wmz -ns" is "wmz_ns", "ch.dat" is "ch_dat").
std::string identifier(std::string_view text);

// A table's name generator: a case's `name` field where it has one, otherwise what the case
// prints as (its PrintTo, or the value of a number or a string), after a word that says what
// the value is: CaseName{"Top"} names the case 10 "Top10".
struct CaseName {
    const char* prefix = "";

    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        if constexpr (requires { info.param.name; })
            return prefix + identifier(info.param.name);
        else
            return prefix + identifier(::testing::PrintToString(info.param));
    }
};
inline constexpr CaseName case_name{};

} // namespace zelvane::test
