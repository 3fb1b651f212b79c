// Any bytes as a steps file of the test driver, and as one step given on its command line.  A
// script is read whole or refused at a line it has; every step read reads back the same from
// the line it came from and from the text it is written back as.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_screen.h"
#include "zelvane/steps.h"

namespace {

using zelvane::drive::parse_step;
using zelvane::drive::Step;
using zelvane::drive::step_text;

void expect_reads_back(const Step& step, const std::string& from) {
    const std::string written = step_text(step);
    std::string error;
    const auto again = parse_step(written, &error);
    if (!again)
        fuzz::fault("step_text", "\"%s\" (from \"%s\") does not read back: %s", written.c_str(), from.c_str(),
                    error.c_str());
    if (!(*again == step))
        fuzz::fault("step_text", "\"%s\" (from \"%s\") reads back as another step", written.c_str(), from.c_str());
    if (step_text(*again) != written)
        fuzz::fault("step_text", "\"%s\" is written back as \"%s\"", written.c_str(), step_text(*again).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto steps = zelvane::drive::parse_script(script, "fuzz.steps", &error);
    if (!steps) {
        // "fuzz.steps:LINE: why", the line one the file has
        const std::string prefix = "fuzz.steps:";
        std::size_t lines = 1;
        for (char c : script)
            lines += c == '\n';
        std::size_t line = 0, at = prefix.size();
        while (at < error.size() && error[at] >= '0' && error[at] <= '9' && line <= lines)
            line = line * 10 + static_cast<std::size_t>(error[at++] - '0');
        if (error.compare(0, prefix.size(), prefix) != 0 || line < 1 || line > lines ||
            error.compare(at, 2, ": ") != 0 || error.size() <= at + 2)
            fuzz::fault("parse_script", "the error names no line of the %zu: %s", lines, error.c_str());
    } else {
        int last_line = 0;
        for (const auto& s : *steps) {
            const int line = std::stoi(s.where.substr(s.where.find(':') + 1));
            if (line <= last_line) fuzz::fault("parse_script", "step at %s after line %d", s.where.c_str(), last_line);
            last_line = line;
            const auto as_written = parse_step(s.text, &error);
            if (!as_written || !(*as_written == s.step))
                fuzz::fault("parse_script", "the line kept for %s reads otherwise: \"%s\"", s.where.c_str(),
                            s.text.c_str());
            expect_reads_back(s.step, s.text);
        }
    }
    // the same bytes as one -e step: a whole line, blanks, '#' and all
    if (const auto step = parse_step(script, &error)) expect_reads_back(*step, std::string(script));
    return 0;
}
