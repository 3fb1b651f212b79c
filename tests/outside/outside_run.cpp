/*
 * Runs a program in a driven session, checks how it refuses to start or ends, and supplies the
 * pictures and texts that tests compare against. The launch checks go through start, which points
 * the program's log at the run directory, so the log they read belongs to that run alone. The
 * picture helpers compare the screen with canvases generated once and then shared. The text
 * helpers work on bytes, because a GB2312 character takes two of them.
 */
#include "outside_run.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace outside {

std::unique_ptr<zelvane::drive::Session> start(lesson::RunDir& run, const std::string& program,
                                               const std::vector<std::string>& args, zelvane::drive::Options options) {
    const std::string log = (run.path() / "calls.log").string();
    // Both variables must be set before the session starts. They belong to the whole test process,
    // so the final 1 is needed to replace the path left by an earlier start.
    setenv("ZELVANE_MUSIC_LOG", log.c_str(), 1);
    setenv("FAKE_S_LOG", log.c_str(), 1);
    // The directory and output forwarding given by the caller are overwritten; its other options,
    // such as time_scale or vga, pass through.
    options.dir = run.path().string();
    options.forward_output = false;
    std::vector<std::string> command{program};
    command.insert(command.end(), args.begin(), args.end());
    std::string error;
    auto session = zelvane::drive::Session::start(options, command, &error);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed start still
    // returns a null session, which callers must test before using it.
    EXPECT_TRUE(session) << error;
    return session;
}

void refused(const std::string& program, const std::vector<std::string>& args) {
    lesson::RunDir run;
    auto s = start(run, program, args);
    ASSERT_TRUE(s);
    HOLD(*s, "exit 1");
    EXPECT_EQ(s->output(), "This program should run under TUTORIX.");
    EXPECT_EQ(s->machine().hardware.video.mode, 0x03);
    EXPECT_TRUE(run.log().empty());
}

void leave(zelvane::drive::Session& s, const lesson::RunDir& run, bool by_esc, int x, int y) {
    if (by_esc) {
        HOLD(s, "move " + std::to_string(x) + " " + std::to_string(y));
        HOLD(s, "key Esc");
    } else {
        HOLD(s, "move 570 410");
        HOLD(s, "press"); // the press ends the lesson: no release reaches it
    }
    HOLD(s, "exit 0");
    EXPECT_EQ(s.machine().hardware.video.mode, 0x03);
    const std::vector<std::string> log = run.log();
    // Calling back() on an empty vector is undefined, so the check has to stop the function here.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), by_esc ? "s water.dat face=raised" : "s water.dat face=pressed");
}

std::filesystem::path shots_dir() {
    const std::filesystem::path shots = std::filesystem::path(ZELVANE_BIN_DIR) / "tests" / "outside";
    std::filesystem::create_directories(shots);
    return shots;
}

const zelvane::pictures::Picture& picture(const std::string& name) {
    // Built on the first call and kept until the process ends, so returned references stay valid.
    // An unknown name makes at() throw, as does every name when the kit failed to load.
    static const std::map<std::string, zelvane::pictures::Picture> all = [] {
        std::map<std::string, zelvane::pictures::Picture> out;
        std::string error;
        auto kit = zelvane::pictures::Kit::load(ZELVANE_RUN_DIR "/hzk16", ZELVANE_LABEL_FONT, error);
        EXPECT_TRUE(kit) << error;
        if (kit)
            for (auto& p : zelvane::pictures::make_pictures(*kit))
                out.emplace(p.file, std::move(p));
        return out;
    }();
    return all.at(name);
}

testing::AssertionResult shows_picture_part(const zelvane::drive::Session& s, const std::string& name,
                                            lesson::Rect area, int x, int y) {
    const auto& canvas = picture(name).canvas;
    int wrong = 0;
    // Both far edges are inclusive: area {0, 0, 639, 478} at (0, 1) compares 479 rows, the last
    // being canvas row 478 with screen row 479.
    for (int row = area.y; row <= area.my; ++row)
        for (int col = area.x; col <= area.mx; ++col)
            if (lesson::pixel(s, x + col, y + row) != canvas.at(col, row)) ++wrong;
    if (wrong == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong << " pixels of " << name << " differ";
}

std::string fullwidth(int n) {
    std::string out;
    // Holds for n from 0 to 99: 35 gives A3 B3 A3 B5, while 7 has no leading zero and gives A3 B7.
    if (n >= 10) out += {'\xA3', static_cast<char>(0xB0 + n / 10)};
    out += {'\xA3', static_cast<char>(0xB0 + n % 10)};
    return out;
}

std::string read_text(const std::string& path) {
    // A file that cannot be opened yields an empty string, not an error.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::vector<std::string> string_literals(const std::string& s) {
    std::vector<std::string> out;
    bool joining = false; // the last token was a literal, and only blanks followed it
    for (std::size_t i = 0; i < s.size();) {
        if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i); // a comment is a blank: literals on both sides still join
            if (i == std::string::npos) break;
        } else if (s.compare(i, 2, "/*") == 0) {
            i = s.find("*/", i);
            if (i == std::string::npos) break;
            i += 2;
        } else if (s[i] == '\'') {
            // Character literals are stepped over so that a double quote inside one does not open
            // a string; skipping the character after a backslash keeps an escaped quote from
            // ending it early.
            for (++i; i < s.size() && s[i] != '\''; ++i)
                if (s[i] == '\\') ++i;
            ++i;
            joining = false;
        } else if (s[i] == '"') {
            std::string text;
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                if (s[i] != '\\') {
                    text += s[i];
                    continue;
                }
                const char e = s[++i];
                if (e == 'x') {
                    int v = 0;
                    // A hex escape takes every hex digit that follows, as in C++: \xC7 becomes 12
                    // * 16 + 7 = 199. The -1 from hex ends the loop.
                    while (i + 1 < s.size() && hex(s[i + 1]) >= 0)
                        v = v * 16 + hex(s[++i]);
                    text += static_cast<char>(v);
                } else {
                    text += e == 'n' ? '\n' : e == 't' ? '\t' : e == '0' ? '\0' : e;
                }
            }
            ++i;
            if (joining)
                out.back() += text;
            else
                out.push_back(text);
            joining = true;
        } else {
            // Anything but a blank between literals separates them: "a" "b", "c" gives ab and c.
            if (!std::isspace(static_cast<unsigned char>(s[i]))) joining = false;
            ++i;
        }
    }
    return out;
}

// A failed step is recorded against the test but does not stop it; the caller decides from the
// result whether to go on.
bool held(zelvane::drive::Session& s, const std::string& step) {
    const zelvane::drive::StepResult r = s.run(step);
    EXPECT_TRUE(r) << step << ": " << r.message;
    return static_cast<bool>(r);
}

} // namespace outside
