// zelvane-drive's command line: options, the steps from files and -e in their order, the
// program and its arguments; the exit status says whether every step held.
#include "zelvane/drive.h"

#include <cstdio>
#include <cstring>
#include <cerrno>
#include <optional>

namespace zelvane::drive {

const char* const kUsage =
    "zelvane-drive [-C DIR] [--speed fast|real] [--no-mouse] [--no-vga] [--timeout MS] [--audio FILE]\n"
    "              [-s FILE | -e STEP ...] [--] PROGRAM [ARG ...]\n"
    "  -C DIR      the program's working directory (default: the current one)\n"
    "  -s FILE     steps from a file, one a line, '#' starts a comment; -e STEP adds one step; in order\n"
    "  --speed     fast (default): delays and animation pacing return at once; real: real time\n"
    "  --no-mouse  the machine has no mouse driver; --no-vga: initgraph fails as with no VGA card\n"
    "  --timeout   the limit of each waiting step (default 10000 ms)\n"
    "  --audio     record the session's sound (the machine's FM chip and sample channel, played in\n"
    "              real time) into FILE as a 49716 Hz stereo WAV\n"
    "steps:\n"
    "  move X Y | press [left|right|middle] | release [left|right|middle] | click X Y [left|right|middle]\n"
    "  tap X Y [left|right|middle]   press and release at once, before any program looks (a touchpad tap)\n"
    "  key NAME|0xHHHH   Esc Enter Backspace Tab Space Left Right Up Down Home End Ins Del F1..F12, or one character\n"
    "  type TEXT         one key per character\n"
    "  idle [MS]         wait until every program of the session waits for input and the screen is still\n"
    "  sleep MS\n"
    "  snapshot FILE     PNG of the screen as shown: palette and DAC applied, pointer not drawn\n"
    "  pixel X Y N       expect colour index N in video memory at (X, Y)\n"
    "  rgb X Y RRGGBB    expect that colour on screen at (X, Y)\n"
    "  mode HH           expect the video mode (03, 12, 13)\n"
    "  running NAME      expect a program of that name to be running in the session now\n"
    "  stdout TEXT       expect what the programs wrote to standard output so far to contain TEXT (C escapes)\n"
    "  progress [TEXT]   without TEXT print the progress record (\"progress: modtour 5/35\"); with it, expect\n"
    "                    the record to say TEXT, whole or as its first words\n"
    "  wait EXPECTATION  try pixel, rgb, mode, running, stdout or progress again until it holds or --timeout passes\n"
    "  exit [CODE]       wait for PROGRAM to end; with CODE, expect that exit status\n"
    "exit status: 0 every step held; 1 an expectation failed (step, line and what was seen on standard error);\n"
    "             2 bad usage, a program that could not start, or a waiting step that timed out\n";

namespace {

int bad_usage(const std::string& why) {
    std::fprintf(stderr, "zelvane-drive: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// The whole file, or nothing with the reason (a folder, a file that cannot be read).
std::optional<std::string> read_file(const std::string& file, std::string* error) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) {
        *error = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, got);
    const bool failed = std::ferror(in) != 0;
    const int why = errno;
    std::fclose(in);
    if (failed) {
        *error = std::strerror(why);
        return std::nullopt;
    }
    return text;
}

} // namespace

int run_command_line(int argc, char** argv) {
    Options options;
    std::vector<ScriptStep> steps;
    int i = 1;
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a.empty() || a[0] != '-') break;
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--no-mouse") {
            options.mouse = false;
        } else if (a == "--no-vga") {
            options.vga = false;
        } else if (a == "-C" || a == "--speed" || a == "--timeout" || a == "-s" || a == "-e" || a == "--audio") {
            const char* v = value();
            if (!v) return bad_usage(a + " needs a value");
            if (a == "-C") {
                options.dir = v;
            } else if (a == "--audio") {
                options.audio_path = v;
            } else if (a == "--speed") {
                if (std::strcmp(v, "fast") == 0)
                    options.time_scale = 0;
                else if (std::strcmp(v, "real") == 0)
                    options.time_scale = 1;
                else
                    return bad_usage(std::string("--speed is fast or real, not ") + v);
            } else if (a == "--timeout") {
                char* end = nullptr;
                long ms = std::strtol(v, &end, 10);
                if (!*v || *end || ms <= 0 || ms > 24L * 3600 * 1000)
                    return bad_usage(std::string("bad --timeout ") + v);
                options.timeout_ms = static_cast<int>(ms);
            } else if (a == "-s") {
                // every step is read before the program starts: a bad line costs no session
                std::string error;
                const std::optional<std::string> text = read_file(v, &error);
                if (!text) return bad_usage(std::string("cannot read steps from ") + v + ": " + error);
                auto script = parse_script(*text, v, &error);
                if (!script) {
                    std::fprintf(stderr, "zelvane-drive: %s\n", error.c_str());
                    return 2;
                }
                steps.insert(steps.end(), script->begin(), script->end());
            } else {
                const std::string where = "-e " + std::to_string(steps.size() + 1);
                std::string error;
                std::optional<Step> step = parse_step(v, &error);
                if (!step) {
                    std::fprintf(stderr, "zelvane-drive: step %zu (%s) \"%s\": %s\n", steps.size() + 1, where.c_str(),
                                 v, error.c_str());
                    return 2;
                }
                steps.push_back({std::move(*step), v, where});
            }
        } else {
            return bad_usage("unknown option " + a);
        }
    }
    if (i >= argc) return bad_usage("no program given");
    std::vector<std::string> command(argv + i, argv + argc);

    std::string error;
    auto session = Session::start(options, command, &error);
    if (!session) {
        std::fprintf(stderr, "zelvane-drive: %s\n", error.c_str());
        return 2;
    }
    for (std::size_t n = 0; n < steps.size(); ++n) {
        StepResult r = session->perform(steps[n].step);
        if (r) continue;
        std::fprintf(stderr, "zelvane-drive: step %zu (%s) \"%s\": %s\n", n + 1, steps[n].where.c_str(),
                     steps[n].text.c_str(), r.message.c_str());
        return r.outcome == Outcome::Failed ? 1 : 2;
    }
    return 0;
}

} // namespace zelvane::drive
