// Starting and stopping the background song, seen through the music library's call log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "screen_fixture.h"
#include "songs.h"
#include "zelvane/test/case_name.h"

namespace {

struct SongCase {
    const char* name;
    // Zero is the value that turns sound on: the cases with 0 expect library calls, the one with 1
    // expects none.
    short snd;
    bool song_file;
    std::string log;
};

class Songs : public ScreenTest, public ::testing::WithParamInterface<SongCase> {
  protected:
    // The environment variable and snd both outlive the test object, so they are put back before
    // the next case runs.
    void TearDown() override {
        unsetenv("ZELVANE_MUSIC_LOG");
        snd = 0;
        ScreenTest::TearDown();
    }
};

TEST_P(Songs, StartAndEndCallTheLibraryOnlyWithSoundOn) {
    const SongCase& c = GetParam();
    if (c.song_file) fixture::write_file("xm.dat", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0, 0, 96});
    // Set before startsong so that the first library call is logged too.
    setenv("ZELVANE_MUSIC_LOG", (dir_ / "music.log").c_str(), 1);
    snd = c.snd;
    startsong("xm.dat");
    endsong();
    // A log that was never created reads as an empty string, so the silent case passes whether or
    // not the file exists.
    std::ifstream in(dir_ / "music.log");
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(log, c.log);
}

const SongCase song_cases[] = {
    {"SoundOnPlaysTheSongOverAndOver", 0, true, "initsound\nreadsong xm.dat 0\nplaysong -1\nstopsong\nquitsound\n"},
    {"MissingSongStillStartsThePlayer", 0, false, "initsound\nreadsong xm.dat -1\nplaysong -1\nstopsong\nquitsound\n"},
    {"NoSoundCallsNothing", 1, true, ""},
};

INSTANTIATE_TEST_SUITE_P(Flags, Songs, ::testing::ValuesIn(song_cases), zelvane::test::case_name);

} // namespace
