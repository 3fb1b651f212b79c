// The five operations as the programs call them, on SDL's dummy driver or with no usable audio
// driver at all: results, the call log, the song buffer's bounds, and silence on the terminal.
#include "music.h"

#include <zelvane/machine.h>

#include "song_bytes.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include "zelvane/test/case_name.h"

namespace zelvane::audio::test {
namespace {

// An environment variable set for one test and put back afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

class ScopedCwd {
  public:
    explicit ScopedCwd(const std::filesystem::path& to) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(to);
    }
    ~ScopedCwd() { std::filesystem::current_path(old_); }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

  private:
    std::filesystem::path old_;
};

Bytes a_song() {
    return smf(1, 96, {track({tempo(0, 400000)}), track({ev(0, {0x90, 60, 100}), ev(96, {0x80, 60, 0})})});
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void let_the_callback_run() {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

class Music : public testing::Test {
  protected:
    void TearDown() override { quitsound(); }
    TempDir dir;
    std::vector<char> song = std::vector<char>(SONG_BUFFER_BYTES);
};

TEST_F(Music, EveryCallAppendsItsLineToTheLog) {
    const ScopedEnv log("ZELVANE_MUSIC_LOG", dir.file("music.log"));
    dir.write("ch.dat", a_song());
    const ScopedCwd cwd(dir.path());

    EXPECT_EQ(initsound(), 0);
    EXPECT_EQ(readsong("ch.dat", song.data()), 0);
    EXPECT_EQ(readsong("missing.dat", song.data()), -1);
    EXPECT_EQ(playsong(-1, song.data()), 0);
    EXPECT_EQ(stopsong(), 0);
    EXPECT_EQ(quitsound(), 0);
    EXPECT_EQ(read_text(dir.file("music.log")),
              "initsound\nreadsong ch.dat 0\nreadsong missing.dat -1\nplaysong -1\nstopsong\nquitsound\n");
}

TEST_F(Music, ASongIsFoundWhateverTheLetterCaseOfItsName) {
    const Bytes file = a_song();
    dir.write("ch.dat", file);
    const ScopedCwd cwd(dir.path());
    EXPECT_EQ(readsong("CH.DAT", song.data()), 0);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), song.begin(),
                           [](std::uint8_t a, char b) { return a == std::uint8_t(b); }));
}

TEST_F(Music, WithoutTheVariableNoLogIsWritten) {
    unsetenv("ZELVANE_MUSIC_LOG");
    const ScopedCwd cwd(dir.path());
    EXPECT_EQ(initsound(), 0);
    EXPECT_EQ(quitsound(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The library writes to the machine's sound card and opens no audio device itself: with a sound
// driver named that does not exist, a song played through fails nothing and prints nothing.
TEST_F(Music, OpensNoAudioDeviceSoAPlayedSongFailsNothingAndPrintsNothing) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    const std::string path = dir.write("ch.dat", a_song());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int init = initsound();
    const int read = readsong(path.c_str(), song.data());
    const int play = playsong(-1, song.data());
    let_the_callback_run();
    const int stop = stopsong();
    const int quit = quitsound();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(init, 0);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(play, 0);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(quit, 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST_F(Music, InterruptAndTerminateStillEndTheProgram) {
    // the machine's own handling of the signals (they switch it off) is in place once a program
    // has its machine; the library adds none of its own
    zelvane::machine();
    struct sigaction interrupt_before {
    }, terminate_before{}, interrupt_now{}, terminate_now{};
    sigaction(SIGINT, nullptr, &interrupt_before);
    sigaction(SIGTERM, nullptr, &terminate_before);
    ASSERT_EQ(initsound(), 0);
    sigaction(SIGINT, nullptr, &interrupt_now);
    sigaction(SIGTERM, nullptr, &terminate_now);
    EXPECT_EQ(interrupt_now.sa_handler, interrupt_before.sa_handler);
    EXPECT_EQ(terminate_now.sa_handler, terminate_before.sa_handler);
}

TEST_F(Music, ASongFileLargerThanTheBufferIsRefusedAndNothingIsWrittenPastIt) {
    const std::string path = dir.write("big.dat", Bytes(SONG_BUFFER_BYTES + 1, 0x4D));
    std::vector<char> memory(SONG_BUFFER_BYTES + 256, 'g');
    EXPECT_EQ(readsong(path.c_str(), memory.data()), -1);
    EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](char c) { return c == 'g'; }));
}

TEST_F(Music, WithoutInitsoundNothingPlaysAndNothingBreaks) {
    const std::string path = dir.write("ch.dat", a_song());
    EXPECT_EQ(readsong(path.c_str(), song.data()), 0);
    EXPECT_EQ(playsong(-1, song.data()), -1);
    EXPECT_EQ(stopsong(), 0);
    EXPECT_EQ(quitsound(), 0);
    EXPECT_EQ(quitsound(), 0);
}

TEST_F(Music, AnythingButASongIsSilenceNotAFailure) {
    std::fill(song.begin(), song.end(), 'x');
    EXPECT_EQ(initsound(), 0);
    EXPECT_EQ(playsong(-1, song.data()), 0);
    let_the_callback_run();
    EXPECT_EQ(stopsong(), 0);
}

TEST_F(Music, TheLaunchersRoundsStartEachSongAfresh) {
    // the launcher's pattern around every lesson, with songs replaced while the callback runs
    const std::string path = dir.write("ch.dat", a_song());
    for (int round = 0; round < 10; ++round) {
        ASSERT_EQ(initsound(), 0);
        ASSERT_EQ(readsong(path.c_str(), song.data()), 0);
        ASSERT_EQ(playsong(-1, song.data()), 0);
        let_the_callback_run();
        ASSERT_EQ(playsong(2, song.data()), 0);
        ASSERT_EQ(stopsong(), 0);
        ASSERT_EQ(quitsound(), 0);
    }
}

} // namespace
} // namespace zelvane::audio::test
