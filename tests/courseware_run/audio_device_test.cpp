// No audio device: the audio driver named in the environment cannot open.  The whole road
// runs all the same, with its songs and sound effects silent, and nothing is printed.
#include "run_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include "zelvane/test/case_name.h"

namespace {

using namespace courseware_run;

struct Journey {
    const char* name;
    const char* script;
};

class NoAudioDevice : public ::testing::TestWithParam<Journey> {};

TEST_P(NoAudioDevice, ProgramsRunSilentlyAndPrintNothing) {
    const fs::path dir = make_run_dir();
    const std::string command = std::string("SDL_AUDIODRIVER=nonexistent '") + DRIVE_TOOL + "' -C '" + dir.string() +
                                "' -s '" + SESSIONS_DIR + "/" + GetParam().script + "' -- tutorix >'" +
                                (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(dir / "err");
    EXPECT_EQ(read_file(dir / "out"), "");
    EXPECT_EQ(read_file(dir / "err"), "");
}

INSTANTIATE_TEST_SUITE_P(Run, NoAudioDevice,
                         ::testing::Values(Journey{"HandsOnRoad", "road_handson.steps"},
                                           Journey{"DemonstrationLeftByItsButton", "road_modtour_leave.steps"}),
                         zelvane::test::case_name);

} // namespace
