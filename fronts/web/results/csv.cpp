// The results as a spreadsheet opens them: UTF-8 with a byte-order mark (without it the Chinese
// comes out garbled), one row a result, CRLF line ends.
#include "zelvane/results.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace zelvane::results {

namespace {

// The menu's titles of the lessons.
std::string lesson_title(const std::string& lesson) {
    if (lesson == "open") return "教学篇：认识３ＤＳ";
    if (lesson == "modtour") return "教学篇：学会建模型";
    if (lesson == "handson") return "实用篇：实时制作";
    if (lesson == "ending") return "实用篇：题目测试";
    return lesson;
}

// Quoted when it holds a separator, a quote or a line end; a leading =, +, -, @ (or a tab or CR)
// would make a spreadsheet run the field as a formula, so an apostrophe goes first.
std::string field(const std::string& text) {
    const bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
    std::string value(formula ? 1 : 0, '\'');
    value += text;
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string when(std::int64_t unix_time) {
    const std::time_t t = static_cast<std::time_t>(unix_time);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Each question's answer: 对, 错 with the place of the chosen answer in the question's list, or 未答.
std::string answers_in_words(const std::string& answers) {
    std::string words;
    for (char a : answers) {
        if (!words.empty()) words += ' ';
        if (a == '1')
            words += "对";
        else if (a >= '2' && a <= '9') {
            words += "错";
            words += a;
        } else
            words += "未答";
    }
    return words;
}

void row(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        out += field(fields[i]);
    }
    out += "\r\n";
}

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", s);
    return text;
}

} // namespace

std::string to_csv(const std::vector<LessonRecord>& lessons, const std::vector<TestRecord>& tests) {
    std::string out = "\xEF\xBB\xBF";
    row(out, {"类别", "姓名", "课程", "看过的画面", "画面总数", "学完", "用时（秒）", "得分", "题数", "第几次",
              "每题答案", "结束时间", "服务器", "座位"});
    for (const LessonRecord& r : lessons)
        row(out, {"课程", r.name, lesson_title(r.lesson), std::to_string(r.screens_seen), std::to_string(r.screens),
                  r.finished ? "是" : "否", seconds(r.seconds), "", "", "", "", when(r.ended_at), r.server, r.seat});
    for (const TestRecord& r : tests)
        row(out, {"测试", r.name, lesson_title("ending"), "", "", "", "", std::to_string(r.score),
                  std::to_string(r.questions), std::to_string(r.tries), answers_in_words(r.answers), when(r.ended_at),
                  r.server, r.seat});
    return out;
}

} // namespace zelvane::results
