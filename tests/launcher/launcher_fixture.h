// The launcher's tests' shared ground: tutorix copied into a run directory of its own, beside
// the real font, cover and song and the fake programs of fakes/lesson.cpp, which write the command
// line they were given to a journal that the music library writes its calls to as well; sessions
// are driven through the test driver as a user would.
#pragma once
#include "graphics.h"
#include "mouse.h"
#include "zelvane/drive.h"
#include "zelvane/test/session.h"
#include "zelvane/test/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include "zelvane/test/case_name.h"

extern char** environ;

namespace launcher {

namespace fs = std::filesystem;
using zelvane::Video;
using zelvane::drive::Options;
using zelvane::drive::Session;
using Lines = std::vector<std::string>;

inline Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the journal holds as the launcher starts, stops and restarts its song.
inline const Lines kStartWithMusic = {"play", "initsound", "readsong ch.dat 0", "playsong -1"};
inline const Lines kStartQuiet = {"play"};
inline const Lines kMusicOff = {"stopsong", "quitsound"};
inline const Lines kMusicAgain = {"initsound", "readsong ch.dat 0", "playsong -1"};

// The menu as it must appear: rectangle, caption and where its first glyph starts.
struct Button {
    int top, bottom;
    const char* caption;
    int caption_x, caption_y;
    const char* command;
    const char* program;
};
constexpr int kLeft = 200, kRight = 450;
inline const Button kButtons[4] = {
    {150, 200, "\xBD\xCC\xD1\xA7\xC6\xAA\xA3\xBA\xC8\xCF\xCA\xB6\xA3\xB3\xA3\xC4\xA3\xD3", 253, 167, "open -wmz",
     "open"},
    {230, 280, "\xBD\xCC\xD1\xA7\xC6\xAA\xA3\xBA\xD1\xA7\xBB\xE1\xBD\xA8\xC4\xA3\xD0\xCD", 253, 247, "modtour -wmz",
     "modtour"},
    {310, 360, "\xCA\xB5\xD3\xC3\xC6\xAA\xA3\xBA\xCA\xB5\xCA\xB1\xD6\xC6\xD7\xF7", 261, 327, "handson -wmz", "handson"},
    {390, 440, "\xCA\xB5\xD3\xC3\xC6\xAA\xA3\xBA\xCC\xE2\xC4\xBF\xB2\xE2\xCA\xD4", 261, 407, "ending -wmz", "ending"},
};

// Where the fake lessons put their green square.
constexpr int kMarkX = 610, kMarkY = 20;

// A run directory: tutorix (so that the programs it starts are looked for here and nowhere
// else), links to the real data files and the fake programs, minus what a test leaves out.
// (under the build tree, where the programs can be hard links of the build's own)
class RunDir : public zelvane::test::RunDir {
  public:
    explicit RunDir(const std::set<std::string>& leave_out = {})
        : zelvane::test::RunDir("run", fs::path(ZELVANE_BIN_DIR) / "tests" / "launcher") {
        using zelvane::test::Placed;
        place("tutorix", Placed::Copied);
        for (const char* data : {"hzk16", "cover.dat", "ch.dat"})
            if (!leave_out.count(data)) place(data, Placed::Linked);
        for (const char* program : {"play", "open", "modtour", "handson", "ending"})
            if (!leave_out.count(program)) place(LAUNCHER_FAKE, program, Placed::Copied);
    }

    fs::path journal_path() const { return file("journal.txt"); }

    void put(const std::string& name, const std::string& bytes) const { write(name, bytes); }

    Lines journal() const {
        Lines lines;
        std::ifstream in(journal_path());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

inline std::unique_ptr<Session> start(const RunDir& dir, const std::vector<std::string>& args, Options options = {}) {
    setenv("ZELVANE_MUSIC_LOG", dir.journal_path().c_str(), 1);
    std::vector<std::string> command = {"tutorix"};
    command.insert(command.end(), args.begin(), args.end());
    return zelvane::test::start_session(dir.path(), command, options);
}

#define STEP(session, text) ASSERT_STEP(session, text)

inline int at(const Video& v, int x, int y) {
    return v.memory[static_cast<std::size_t>(y) * zelvane::kScreenWidth + x];
}

inline std::vector<std::uint8_t> screen_of(const Session& s) {
    const auto& memory = s.machine().hardware.video.memory;
    return {memory.begin(), memory.end()};
}

// The 32-byte glyph of a GB2312 character, read from the font file by its layout.
inline std::array<std::uint8_t, 32> glyph(std::ifstream& font, unsigned char b0, unsigned char b1) {
    std::array<std::uint8_t, 32> bits{};
    font.seekg(((b0 - 0xA1) * 94L + (b1 - 0xA1)) * 32);
    font.read(reinterpret_cast<char*>(bits.data()), bits.size());
    return bits;
}

// What is wrong with a button on screen, or nothing: a raised frame on its rectangle and a
// light-grey face that holds its caption in caption_colour at the centred place and nothing else.
inline std::string button_problem(const Video& v, const Button& b, int caption_colour) {
    std::ostringstream why;
    struct Point {
        int x, y, colour;
    };
    const Point frame[] = {{kLeft, b.top, 7},
                           {kRight, b.top, 0},
                           {kLeft, b.bottom, 0},
                           {kRight, b.bottom, 0},
                           {kLeft + 1, b.top + 1, 15},
                           {kRight - 1, b.bottom - 1, 8},
                           {kLeft + 1, b.bottom - 2, 15},
                           {kRight - 1, b.top + 1, 8}};
    for (const Point& p : frame)
        if (at(v, p.x, p.y) != p.colour) {
            why << "frame (" << p.x << ", " << p.y << ") is " << at(v, p.x, p.y) << ", not " << p.colour;
            return why.str();
        }

    const int face_left = kLeft + 2, face_top = b.top + 2, face_right = kRight - 2, face_bottom = b.bottom - 2;
    const int width = face_right - face_left + 1;
    std::vector<int> face(static_cast<std::size_t>(width) * (face_bottom - face_top + 1), 7);
    std::ifstream font(fs::path(ZELVANE_RUN_DIR) / "hzk16", std::ios::binary);
    const auto* text = reinterpret_cast<const unsigned char*>(b.caption);
    for (int k = 0; text[2 * k]; ++k) {
        const auto bits = glyph(font, text[2 * k], text[2 * k + 1]);
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                if (bits[2 * r + c / 8] & (0x80 >> (c % 8)))
                    face[static_cast<std::size_t>(b.caption_y + r - face_top) * width + b.caption_x + 17 * k + c -
                         face_left] = caption_colour;
    }
    for (int y = face_top; y <= face_bottom; ++y)
        for (int x = face_left; x <= face_right; ++x) {
            const int want = face[static_cast<std::size_t>(y - face_top) * width + x - face_left];
            if (at(v, x, y) != want) {
                why << "face (" << x << ", " << y << ") is " << at(v, x, y) << ", not " << want;
                return why.str();
            }
        }
    return {};
}

} // namespace launcher
