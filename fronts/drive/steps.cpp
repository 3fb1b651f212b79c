// The steps of a driven session as they are written in scripts: one word naming the step,
// then its arguments.  "type" and "stdout" take the rest of the line as their text.
#include "zelvane/drive.h"

#include <chrono>
#include <charconv>
#include <strings.h>

namespace zelvane::drive {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Splits off the first word; rest keeps what follows it, less the blanks in between.
std::string_view first_word(std::string_view s, std::string_view& rest) {
    s = trim(s);
    std::size_t end = 0;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t')
        ++end;
    rest = trim(s.substr(end));
    return s.substr(0, end);
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::string_view rest;
    for (std::string_view w = first_word(s, rest); !w.empty(); w = first_word(rest, rest))
        out.push_back(w);
    return out;
}

std::optional<int> number(std::string_view s, int base = 10) {
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<MouseButton> button_name(std::string_view s) {
    if (s.empty() || (s.size() == 4 && strncasecmp(s.data(), "left", 4) == 0)) return MouseButton::Left;
    if (s.size() == 5 && strncasecmp(s.data(), "right", 5) == 0) return MouseButton::Right;
    if (s.size() == 6 && strncasecmp(s.data(), "middle", 6) == 0) return MouseButton::Middle;
    return std::nullopt;
}

StepResult usage(std::string_view step, const char* form) {
    return StepResult::error("bad step \"" + std::string(step) + "\"; the form is: " + form);
}

} // namespace

StepResult Session::run(std::string_view step) {
    std::string_view rest;
    const std::string_view name = first_word(step, rest);
    const std::vector<std::string_view> args = words(rest);
    auto is = [&](const char* n) { return name == n; };

    if (is("move") || is("click") || is("tap")) {
        const char* form = is("move")    ? "move X Y"
                           : is("click") ? "click X Y [left|right|middle]"
                                         : "tap X Y [left|right|middle]";
        if (args.size() < 2 || args.size() > (is("move") ? 2u : 3u)) return usage(step, form);
        auto x = number(args[0]), y = number(args[1]);
        auto b = button_name(args.size() == 3 ? args[2] : std::string_view());
        if (!x || !y || !b) return usage(step, form);
        if (is("move")) return move(*x, *y);
        return is("click") ? click(*x, *y, *b) : tap(*x, *y, *b);
    }
    if (is("press") || is("release")) {
        auto b = args.size() <= 1 ? button_name(args.empty() ? std::string_view() : args[0]) : std::nullopt;
        if (!b) return usage(step, is("press") ? "press [left|right|middle]" : "release [left|right|middle]");
        return is("press") ? press(*b) : release(*b);
    }
    if (is("key")) {
        auto code = args.size() == 1 ? key_code(args[0]) : std::nullopt;
        if (!code)
            return usage(step, "key NAME|0xHHHH (Esc Enter Backspace Tab Space Left Right Up Down Home End Ins Del "
                               "PgUp PgDn F1..F12, or one character)");
        return key(*code);
    }
    if (is("type")) {
        if (rest.empty()) return usage(step, "type TEXT");
        return type(rest);
    }
    if (is("idle")) {
        auto ms = args.size() == 1 ? number(args[0]) : std::optional<int>(40);
        if (args.size() > 1 || !ms || *ms < 0) return usage(step, "idle [MS]");
        return idle(*ms);
    }
    if (is("sleep")) {
        auto ms = args.size() == 1 ? number(args[0]) : std::nullopt;
        if (!ms || *ms < 0) return usage(step, "sleep MS");
        return sleep(*ms);
    }
    if (is("snapshot")) {
        if (rest.empty()) return usage(step, "snapshot FILE");
        return snapshot(std::string(rest));
    }
    if (is("pixel")) {
        std::optional<int> x, y, n;
        if (args.size() == 3) x = number(args[0]), y = number(args[1]), n = number(args[2]);
        if (!x || !y || !n) return usage(step, "pixel X Y N");
        return expect_pixel(*x, *y, *n);
    }
    if (is("rgb")) {
        std::optional<int> x, y, c;
        if (args.size() == 3 && args[2].size() == 6) x = number(args[0]), y = number(args[1]), c = number(args[2], 16);
        if (!x || !y || !c) return usage(step, "rgb X Y RRGGBB");
        return expect_rgb(*x, *y,
                          Rgb{static_cast<std::uint8_t>(*c >> 16), static_cast<std::uint8_t>(*c >> 8),
                              static_cast<std::uint8_t>(*c)});
    }
    if (is("mode")) {
        auto mode = args.size() == 1 ? number(args[0], 16) : std::nullopt;
        if (!mode) return usage(step, "mode HH");
        return expect_mode(*mode);
    }
    if (is("running")) {
        if (args.size() != 1) return usage(step, "running NAME");
        return expect_running(args[0]);
    }
    if (is("stdout")) {
        auto text = unescape(rest);
        if (!text || text->empty()) return usage(step, "stdout TEXT (C escapes like \\n, \\xNN)");
        return expect_stdout(*text);
    }
    if (is("progress")) return rest.empty() ? print_progress() : expect_progress(rest);
    if (is("wait")) {
        // an expectation tried again until it holds or the step's time is up: for what a
        // program shows once it gets there, however loaded the machine
        std::string_view unused;
        const std::string_view expectation = first_word(rest, unused);
        if (expectation == "progress") {
            if (unused.empty()) return usage(step, "wait progress TEXT");
            return wait_progress(unused);
        }
        if (expectation != "pixel" && expectation != "rgb" && expectation != "mode" && expectation != "running" &&
            expectation != "stdout")
            return usage(step, "wait pixel|rgb|mode|running|stdout|progress ...");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.timeout_ms);
        for (;;) {
            StepResult result = run(rest);
            if (result.outcome != Outcome::Failed) return result;
            if (std::chrono::steady_clock::now() >= deadline)
                return StepResult::error("wait " + std::string(rest) + ": still " + result.message + " after " +
                                         std::to_string(options_.timeout_ms) + " ms");
            sleep(10);
        }
    }
    if (is("exit")) {
        auto code = args.size() == 1 ? number(args[0]) : std::nullopt;
        if (args.size() > 1 || (args.size() == 1 && !code)) return usage(step, "exit [CODE]");
        return exit(code);
    }
    return StepResult::error("unknown step \"" + std::string(step) + "\"");
}

} // namespace zelvane::drive
