// The typical road with sound on: the menu, the hands-on lesson started from it, the player
// started at the lesson's end, the animation played, and the menu built again.  At each hand-over
// the screen, the video mode, the program that runs and the music calls made so far are checked:
// every program stops its song and shuts the library down before it starts a child.
#include "run_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace courseware_run;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> song_starts(const char* song) {
    return {"initsound", std::string("readsong ") + song + " 0", "playsong -1"};
}
const std::vector<std::string> kSongStops = {"stopsong", "quitsound"};

class WholeJourney : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = make_run_dir();
        log = dir / "music.log";
        music_log.emplace("ZELVANE_MUSIC_LOG", log.string());
    }

    // The music calls so far must be exactly these, in this order.
    ::testing::AssertionResult music(const std::vector<std::vector<std::string>>& parts) const {
        std::vector<std::string> expected;
        for (const auto& p : parts)
            expected.insert(expected.end(), p.begin(), p.end());
        const std::vector<std::string> seen = lines_of(read_file(log));
        if (seen == expected) return ::testing::AssertionSuccess();
        std::string text;
        for (const std::string& s : seen)
            text += s + "; ";
        return ::testing::AssertionFailure() << "music calls: " << text;
    }

    // The program runs and its parent waits for it.
    ::testing::AssertionResult runs_under(const std::string& child, const std::string& parent) const {
        const zelvane::ProgramSlot* c = slot_of(session->machine(), child);
        const zelvane::ProgramSlot* p = slot_of(session->machine(), parent);
        if (!c || !p) return ::testing::AssertionFailure() << child << " or " << parent << " has no slot";
        if (p->state.load() != zelvane::ProgramState::WaitingChild || p->child_pid.load() != c->pid.load())
            return ::testing::AssertionFailure() << parent << " does not wait for " << child;
        return ::testing::AssertionSuccess();
    }

    fs::path dir, log;
    std::optional<ScopedEnv> music_log;
    std::unique_ptr<zelvane::drive::Session> session;
};

TEST_F(WholeJourney, MenuHandsOnPlayerAndBackWithTheSongStoppedBeforeEachChild) {
    session = start(dir, {"tutorix"});
    ASSERT_TRUE(session);

    // The menu over the cover, its song playing.
    ASSERT_TRUE(run(*session, {"idle", "mode 12", "running tutorix", "pixel 210 175 7", "pixel 0 0 9"}));
    EXPECT_TRUE(music({song_starts("ch.dat")}));

    // The third button starts the lesson once the menu's song has stopped.
    ASSERT_TRUE(run(*session, {"click 320 335", "idle", "mode 12", "running handson", "pixel 0 0 5"}));
    EXPECT_TRUE(runs_under("handson", "tutorix"));
    EXPECT_TRUE(music({song_starts("ch.dat"), kSongStops, song_starts("at.dat")}));

    // Seven captions, the box, the thickness line, three captions: then the player.
    for (int n = 0; n < 7; ++n)
        ASSERT_TRUE(run(*session, {"click 320 300", "idle"})) << "caption " << n + 1;
    ASSERT_TRUE(run(*session, {"move 100 250", "idle", "press", "move 200 350", "idle", "release", "idle"}));
    ASSERT_TRUE(run(*session, {"pixel 100 300 8"})); // the box as drawn, left edge
    ASSERT_TRUE(run(*session, {"move 200 300", "idle", "press", "move 200 250", "idle", "release", "idle"}));
    for (int n = 10; n <= 12; ++n)
        ASSERT_TRUE(run(*session, {"click 320 300", "idle"})) << "caption " << n;
    ASSERT_TRUE(run(*session, {"mode 12", "running animview", "pixel 400 12 1", "pixel 221 151 15"}));
    EXPECT_TRUE(runs_under("animview", "handson"));
    EXPECT_TRUE(music({song_starts("ch.dat"), kSongStops, song_starts("at.dat"), kSongStops}));

    // The animation plays on the 320x200 screen until a key.  The player drops the keys typed
    // before the playback starts, just after the mode changes: the Esc waits for its first
    // picture (the scene's grey-green ground).
    ASSERT_TRUE(run(*session, {"click 300 160", "wait mode 13", "running animview", "wait rgb 10 10 00003C"}));
    ASSERT_TRUE(run(*session, {"key Esc", "idle"}));

    // Back at the menu, built from scratch, its song started again from the beginning.
    ASSERT_TRUE(run(*session, {"mode 12", "running tutorix", "pixel 210 175 7", "pixel 0 0 9"}));
    EXPECT_EQ(live_processes(session->pid()), std::vector<pid_t>{session->pid()});
    EXPECT_TRUE(music({song_starts("ch.dat"), kSongStops, song_starts("at.dat"), kSongStops, song_starts("ch.dat")}));

    ASSERT_TRUE(run(*session, {"key Esc", "exit 0", "mode 03"}));
    EXPECT_TRUE(music(
        {song_starts("ch.dat"), kSongStops, song_starts("at.dat"), kSongStops, song_starts("ch.dat"), kSongStops}));
}

} // namespace
