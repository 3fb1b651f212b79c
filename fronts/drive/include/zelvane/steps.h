// The driver's steps as scripts write them, read into values before anything runs: a script
// with a bad line is refused whole, naming the line, and no program is started for it.  Every
// step read can be written back as text that reads as the same step.
#pragma once
#include "zelvane/input.h"
#include "zelvane/screen.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::drive {

enum class StepKind {
    Move,
    Click,
    Tap,
    Press,
    Release,
    Key,
    Type,
    Idle,
    Sleep,
    Snapshot,
    Pixel,
    Rgb,
    Mode,
    Running,
    Stdout,
    Progress,
    Exit,
};

struct Step {
    StepKind kind = StepKind::Idle;
    bool wait = false;         // an expectation tried again until it holds or the step's time is up
    int x = 0, y = 0;          // move, click, tap, pixel, rgb
    int value = 0;             // idle and sleep: milliseconds; pixel: the colour index; mode: the video mode
    std::optional<int> status; // exit: the status expected, if any
    MouseButton button = MouseButton::Left;
    std::uint16_t key = 0; // key: the BIOS code
    Rgb colour{};
    // type: the characters; snapshot: the file; running: the program; stdout: the bytes (escapes
    // undone); progress: the words expected (empty: print the record)
    std::string text;
    bool operator==(const Step&) const = default;
};

// One step as a line of a script, comments already gone; null with the reason otherwise
// ("bad step \"move 10\"; the form is: move X Y").
std::optional<Step> parse_step(std::string_view line, std::string* error);

// A step written back in one plain form ("click 10 20 right", "key 0x011B", "stdout a\\x20").
std::string step_text(const Step& step);

struct ScriptStep {
    Step step;
    std::string text;  // the line as written, less its comment
    std::string where; // "FILE:LINE"
};

// A whole script, one step a line, '#' at the start of a word beginning a comment, blank lines
// skipped; name is what the places are called by.  Null at the first bad line, with the error
// "NAME:LINE: reason".
std::optional<std::vector<ScriptStep>> parse_script(std::string_view script, std::string_view name, std::string* error);

// "Esc", "Enter", "F5", "a", "A", "0x0002": the BIOS code (scan code << 8 | character).
std::optional<std::uint16_t> key_code(std::string_view name);
// The key that types one character on a US keyboard, or nothing for bytes it cannot type.
std::optional<std::uint16_t> character_key(char c);
// C escapes (\n, \t, \\, \", \xNN, ...) turned into the bytes they stand for.
std::optional<std::string> unescape(std::string_view text);

} // namespace zelvane::drive
