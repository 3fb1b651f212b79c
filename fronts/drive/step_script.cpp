// The steps of a driven session as scripts write them: one word naming the step, then its
// arguments ("type", "stdout", "snapshot", "progress" take the rest of the line).  Read into
// values before the session starts, and written back in one plain form.
#include "zelvane/steps.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <strings.h>

namespace zelvane::drive {

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// Line ends are cut only from the back, so a script with CR LF line ends reads the same as one
// with plain LF.
std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (blank(s.back()) || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Splits off the first word; rest keeps what follows it, less the blanks in between.
std::string_view first_word(std::string_view s, std::string_view& rest) {
    // s is a copy of the view, so a caller may pass the same variable as s and rest, as words and
    // parse_step do. Both results point into the caller's text and live no longer than it does.
    s = trim(s);
    std::size_t end = 0;
    while (end < s.size() && !blank(s[end]))
        ++end;
    rest = trim(s.substr(end));
    return s.substr(0, end);
}

// Ends at the first empty word, which first_word gives only when nothing but blanks is left.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::string_view rest;
    for (std::string_view w = first_word(s, rest); !w.empty(); w = first_word(rest, rest))
        out.push_back(w);
    return out;
}

// The whole text must be a decimal number that fits an int. "-5" is read, while "+5", "5x" and an
// empty text are not.
std::optional<int> number(std::string_view s) {
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Hex digits alone, no sign: a video mode or a colour.
std::optional<int> hex_digits(std::string_view s, std::size_t max_digits) {
    // The limit on digits also keeps the value inside an int: callers allow 2 or 6, so it is at
    // most 0xFFFFFF. "1F" gives 1 * 16 + 15 = 31.
    if (s.empty() || s.size() > max_digits) return std::nullopt;
    int value = 0;
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
}

struct ButtonName {
    const char* name;
    MouseButton button;
};
constexpr std::array<ButtonName, 3> kButtons{{
    {"left", MouseButton::Left},
    {"right", MouseButton::Right},
    {"middle", MouseButton::Middle},
}};

std::optional<MouseButton> button_name(std::string_view s) {
    // A button left out means the left one, and callers pass an empty view for that.
    if (s.empty()) return MouseButton::Left;
    for (const ButtonName& b : kButtons)
        if (s.size() == std::char_traits<char>::length(b.name) && strncasecmp(s.data(), b.name, s.size()) == 0)
            return b.button;
    return std::nullopt;
}

const char* button_word(MouseButton button) {
    for (const ButtonName& b : kButtons)
        if (b.button == button) return b.name;
    return "left";
}

struct Form {
    const char* name;
    const char* form;
};
// The order must be that of StepKind, because kind_named turns an index into a kind and name_of
// turns it back. "key" has index 5, as StepKind::Key does. A new kind needs its entry at the same
// place in both.
constexpr std::array<Form, 17> kForms{{
    {"move", "move X Y"},
    {"click", "click X Y [left|right|middle]"},
    {"tap", "tap X Y [left|right|middle]"},
    {"press", "press [left|right|middle]"},
    {"release", "release [left|right|middle]"},
    {"key", "key NAME|0xHHHH (Esc Enter Backspace Tab Space Left Right Up Down Home End Ins Del PgUp PgDn "
            "F1..F12, or one character)"},
    {"type", "type TEXT (characters a US keyboard types)"},
    {"idle", "idle [MS]"},
    {"sleep", "sleep MS"},
    {"snapshot", "snapshot FILE"},
    {"pixel", "pixel X Y N"},
    {"rgb", "rgb X Y RRGGBB"},
    {"mode", "mode HH"},
    {"running", "running NAME"},
    {"stdout", "stdout TEXT (C escapes like \\n, \\xNN)"},
    {"progress", "progress [TEXT]"},
    {"exit", "exit [CODE] (0 to 255)"},
}};

std::optional<StepKind> kind_named(std::string_view name) {
    // Step names must match exactly, case included, unlike the names of keys and buttons.
    for (std::size_t i = 0; i < kForms.size(); ++i)
        if (name == kForms[i].name) return static_cast<StepKind>(i);
    return std::nullopt;
}

const char* name_of(StepKind kind) {
    return kForms[static_cast<std::size_t>(kind)].name;
}

// The kinds that may follow "wait". parse_step's message lists them by name and must be changed
// along with this.
bool is_expectation(StepKind kind) {
    return kind == StepKind::Pixel || kind == StepKind::Rgb || kind == StepKind::Mode || kind == StepKind::Running ||
           kind == StepKind::Stdout || kind == StepKind::Progress;
}

// The arguments of a step of a known kind into step; false when they do not fit its form.
bool read_arguments(Step& step, std::string_view rest) {
    const std::vector<std::string_view> args = words(rest);
    // Reads args[0] and args[1] unchecked, so callers must test the number of arguments first. The
    // order within their conditions matters.
    auto x_and_y = [&] {
        auto x = number(args[0]), y = number(args[1]);
        if (!x || !y) return false;
        step.x = *x;
        step.y = *y;
        return true;
    };
    switch (step.kind) {
    case StepKind::Move:
        return args.size() == 2 && x_and_y();
    case StepKind::Click:
    case StepKind::Tap: {
        if (args.size() < 2 || args.size() > 3 || !x_and_y()) return false;
        auto b = button_name(args.size() == 3 ? args[2] : std::string_view());
        if (b) step.button = *b;
        return b.has_value();
    }
    case StepKind::Press:
    case StepKind::Release: {
        // More than one argument gives nothing here, and so a refusal, rather than the default
        // button.
        auto b = args.size() <= 1 ? button_name(args.empty() ? std::string_view() : args[0]) : std::nullopt;
        if (b) step.button = *b;
        return b.has_value();
    }
    case StepKind::Key: {
        auto code = args.size() == 1 ? key_code(args[0]) : std::nullopt;
        if (code) step.key = *code;
        return code.has_value();
    }
    case StepKind::Type:
        // Each byte is checked while the script is read, so Session::type does not meet an
        // untypable character halfway through a parsed step.
        for (char c : rest)
            if (!character_key(c)) return false;
        // The rest of the line is taken as it stands, so runs of blanks between words are kept.
        // Those at either end were trimmed by first_word.
        step.text = rest;
        return !rest.empty();
    case StepKind::Idle:
    case StepKind::Sleep: {
        auto ms = args.size() == 1 ? number(args[0]) : std::nullopt;
        // Only idle has a default. A bare "sleep" leaves ms empty and is refused.
        if (args.empty() && step.kind == StepKind::Idle) ms = 40;
        if (ms) step.value = *ms;
        return ms && *ms >= 0;
    }
    case StepKind::Snapshot:
    case StepKind::Running:
        step.text = rest;
        // A snapshot's file name may contain blanks; a program's name must be a single word.
        return !rest.empty() && (step.kind == StepKind::Snapshot || args.size() == 1);
    case StepKind::Pixel: {
        if (args.size() != 3 || !x_and_y()) return false;
        auto n = number(args[2]);
        if (n) step.value = *n;
        return n.has_value();
    }
    case StepKind::Rgb: {
        if (args.size() != 3 || !x_and_y()) return false;
        // Exactly six digits, so "12AB" is refused rather than read as 0012AB. The casts keep the
        // low byte of each shift: 12AB34 becomes 12, AB and 34.
        auto c = args[2].size() == 6 ? hex_digits(args[2], 6) : std::nullopt;
        if (c)
            step.colour = {static_cast<std::uint8_t>(*c >> 16), static_cast<std::uint8_t>(*c >> 8),
                           static_cast<std::uint8_t>(*c)};
        return c.has_value();
    }
    case StepKind::Mode: {
        // One or two digits. step_text writes two, so "3" comes back as "03" and reads as the same
        // mode.
        auto mode = args.size() == 1 ? hex_digits(args[0], 2) : std::nullopt;
        if (mode) step.value = *mode;
        return mode.has_value();
    }
    case StepKind::Stdout: {
        auto text = unescape(rest);
        if (text) step.text = *text;
        return text && !text->empty();
    }
    case StepKind::Progress:
        step.text = rest;
        // Bare "progress" prints the record. There is nothing in that to wait for, so "wait
        // progress" must have a text.
        return !step.wait || !rest.empty();
    case StepKind::Exit: {
        if (args.empty()) return true;
        auto code = args.size() == 1 ? number(args[0]) : std::nullopt;
        // Stored before the range is checked, which does no harm: parse_step throws the step away
        // when this method returns false.
        if (code) step.status = *code;
        return code && *code >= 0 && *code <= 255;
    }
    }
    return false;
}

// What the programs' output is expected to hold, escaped so that it reads back the same.
std::string escaped(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Blanks at the ends would be trimmed when the line is read back, so they are written in
        // hex. The text "a " becomes "a\x20", while spaces inside stay as they are.
        const bool edge_blank = blank(bytes[i]) && (i == 0 || i + 1 == bytes.size());
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c >= 0x7F || edge_blank) {
            char hex[8];
            // Two digits are written each time, and unescape reads no more than two, so the byte
            // 0x01 followed by 'A' comes out as "\x01A" and is read back correctly.
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += bytes[i];
        }
    }
    return out;
}

} // namespace

std::optional<Step> parse_step(std::string_view line, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Step> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::string_view rest;
    std::string_view name = first_word(line, rest);
    Step step;
    if (name == "wait") {
        // an expectation tried again until it holds: for what a program shows once it gets there
        step.wait = true;
        // The name is split off again, so that rest now begins at the expectation's own arguments.
        name = first_word(rest, rest);
        const std::optional<StepKind> kind = kind_named(name);
        if (!kind || !is_expectation(*kind))
            return fail("bad step \"" + std::string(trim(line)) +
                        "\"; the form is: wait pixel|rgb|mode|running|stdout|progress ...");
        step.kind = *kind;
    } else {
        const std::optional<StepKind> kind = kind_named(name);
        if (!kind) return fail("unknown step \"" + std::string(trim(line)) + "\"");
        step.kind = *kind;
    }
    if (!read_arguments(step, rest)) {
        // The table's form shows the text of "progress" as optional, which would mislead after
        // "wait".
        const std::string form = step.kind == StepKind::Progress && step.wait
                                     ? "wait progress TEXT"
                                     : kForms[static_cast<int>(step.kind)].form;
        return fail("bad step \"" + std::string(trim(line)) + "\"; the form is: " + form);
    }
    return step;
}

std::string step_text(const Step& step) {
    std::string out = step.wait ? "wait " : "";
    out += name_of(step.kind);
    const std::string x_y = " " + std::to_string(step.x) + " " + std::to_string(step.y);
    // The left button is left out because button_name reads a missing one as left.
    const std::string button = step.button == MouseButton::Left ? "" : std::string(" ") + button_word(step.button);
    char hex[16];
    switch (step.kind) {
    case StepKind::Move:
        return out + x_y;
    case StepKind::Click:
    case StepKind::Tap:
        return out + x_y + button;
    case StepKind::Press:
    case StepKind::Release:
        return out + button;
    case StepKind::Key:
        // Keys are written as codes whatever name was used, so "Esc" becomes 0x011B. Four digits
        // are as many as key_code accepts.
        std::snprintf(hex, sizeof hex, " 0x%04X", step.key);
        return out + hex;
    case StepKind::Idle:
    case StepKind::Sleep:
        // The time is written even when it was the default, so a bare "idle" comes back as "idle
        // 40".
        return out + " " + std::to_string(step.value);
    case StepKind::Pixel:
        return out + x_y + " " + std::to_string(step.value);
    case StepKind::Rgb:
        std::snprintf(hex, sizeof hex, " %02X%02X%02X", step.colour[0], step.colour[1], step.colour[2]);
        return out + x_y + hex;
    case StepKind::Mode:
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned>(step.value));
        return out + hex;
    case StepKind::Stdout:
        return out + " " + escaped(step.text);
    case StepKind::Type:
    case StepKind::Snapshot:
    case StepKind::Running:
    case StepKind::Progress:
        return step.text.empty() ? out : out + " " + step.text;
    case StepKind::Exit:
        return step.status ? out + " " + std::to_string(*step.status) : out;
    }
    return out;
}

std::optional<std::vector<ScriptStep>> parse_script(std::string_view script, std::string_view name,
                                                    std::string* error) {
    std::vector<ScriptStep> steps;
    int number = 1;
    // The counter goes up in the loop's own step, so blank and comment lines, which leave by
    // continue, are counted and the places match the file. A line end at the very end of the
    // script starts no further line.
    for (std::size_t start = 0; start < script.size(); ++number) {
        std::size_t end = script.find('\n', start);
        if (end == std::string_view::npos) end = script.size();
        std::string_view line = script.substr(start, end - start);
        start = end + 1;
        const std::string where = std::string(name) + ":" + std::to_string(number);
        // Checked before the comment is cut off, so a zero byte inside a comment refuses the
        // script too.
        if (line.find('\0') != std::string_view::npos) {
            if (error) *error = where + ": a zero byte: this is not a steps file";
            return std::nullopt;
        }
        // a '#' at the start of a word begins a comment
        for (std::size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' && (i == 0 || blank(line[i - 1]))) {
                // "type a#b" keeps its '#', while "type a #b" becomes "type a ". The rule holds
                // for every step, including those that take the rest of the line.
                line = line.substr(0, i);
                break;
            }
        if (trim(line).empty()) continue;
        std::string why;
        std::optional<Step> step = parse_step(line, &why);
        // Returning here drops the steps already read, so a caller gets the whole script or none
        // of it.
        if (!step) {
            if (error) *error = where + ": " + std::move(why);
            return std::nullopt;
        }
        steps.push_back({std::move(*step), std::string(line), where});
    }
    return steps;
}

} // namespace zelvane::drive
