// The results' CSV as a real reader takes it: Python's csv module reads back every name and score
// as they were, the Chinese included, however the names are made; a name a spreadsheet would
// run as a formula is kept as text.
#include "waiting.h"
#include "zelvane/results.h"
#include "zelvane/test/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zelvane::results;

// The file as rows of fields, read by Python's csv module (the byte-order mark taken off by
// utf-8-sig); fields end with \x1f, rows with \x1e.
std::vector<std::vector<std::string>> read_by_python(const std::string& path) {
    const std::string command = "python3 -c 'import csv,sys\n"
                                "with open(sys.argv[1], newline=\"\", encoding=\"utf-8-sig\") as f:\n"
                                "    for row in csv.reader(f):\n"
                                "        sys.stdout.write(\"\".join(x + \"\\x1f\" for x in row) + \"\\x1e\")' '" +
                                path + "'";
    int status = -1;
    const std::string out = results_test::command_output(command, &status);
    EXPECT_EQ(status, 0) << command;
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    for (char c : out) {
        if (c == '\x1f') {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\x1e') {
            rows.emplace_back();
        } else {
            field += c;
        }
    }
    rows.pop_back();
    return rows;
}

TEST(ResultsCsv, PythonReadsBackEveryNameAndScore) {
    const std::vector<std::string> names = {
        "王小明", "Smith, John", "say \"hi\"", "two\nlines", "=1+2", "", "<img src=x onerror=alert(1)>"};
    std::vector<LessonRecord> lessons;
    std::vector<TestRecord> tests;
    for (std::size_t i = 0; i < names.size(); ++i) {
        lessons.push_back({.name = names[i], .lesson = "modtour", .screens_seen = int(i), .screens = 35});
        tests.push_back({.name = names[i], .score = int(i), .answers = "1211111111"});
    }
    zelvane::test::TempDir dir("csv");
    const std::string csv = to_csv(lessons, tests);
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
    const auto rows = read_by_python(dir.write("results.csv", csv).string());
    ASSERT_EQ(rows.size(), 1 + 2 * names.size());
    const std::vector<std::string>& header = rows[0];
    ASSERT_EQ(header.size(), 14u);
    EXPECT_EQ(header[1], "姓名");
    EXPECT_EQ(header[7], "得分");
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string shown = names[i].rfind('=', 0) == 0 ? "'" + names[i] : names[i];
        const auto& lesson = rows[1 + i];
        const auto& test = rows[1 + names.size() + i];
        ASSERT_EQ(lesson.size(), 14u);
        ASSERT_EQ(test.size(), 14u);
        EXPECT_EQ(lesson[0], "课程");
        EXPECT_EQ(lesson[1], shown);
        EXPECT_EQ(lesson[2], "教学篇：学会建模型");
        EXPECT_EQ(lesson[3], std::to_string(i));
        EXPECT_EQ(test[0], "测试");
        EXPECT_EQ(test[1], shown);
        EXPECT_EQ(test[7], std::to_string(i));
        EXPECT_EQ(test[10], "对 错2 对 对 对 对 对 对 对 对");
    }
}

} // namespace
