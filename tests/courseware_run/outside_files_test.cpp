// The data files as an installer leaves them or a user replaces them: a run directory that
// only root may write (every picture still shows, screen for screen as in a writable one), and
// each data file in turn replaced by a FIFO, a directory or an endless device, which each
// program that reads it refuses at once with its message for a file it cannot open.
#include "run_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace courseware_run;

// Tests run as root, whom permissions do not stop: the programs then run as nobody.
std::vector<std::string> as_user(std::vector<std::string> command) {
    if (geteuid() != 0) return command;
    command.front() = "./" + command.front();
    command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    return command;
}

// The run directory with its data files copied (not linked: the build's own files must keep
// their modes) and made read-only with the directory.
fs::path read_only_run_dir() {
    const fs::path dir = make_run_dir();
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) != 0 || (st.st_mode & S_IXUSR)) continue; // a program
        const fs::path copy = entry.path().string() + ".copy";
        fs::copy_file(entry.path(), copy);
        fs::rename(copy, entry.path());
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    return dir;
}

struct Journey {
    const char* name;
    std::vector<std::string> command;
    std::vector<std::string> steps;
};

std::ostream& operator<<(std::ostream& os, const Journey& j) {
    return os << j.name;
}

std::vector<std::string> clicks(int n, int x, int y) {
    std::vector<std::string> steps = {"idle"};
    for (int i = 0; i < n; ++i)
        steps.insert(steps.end(), {"click " + std::to_string(x) + " " + std::to_string(y), "idle"});
    return steps;
}

// The demonstration's 35 screens; it ends on the press of its last wait, whose release no
// poll reads.
std::vector<std::string> demonstration_steps() {
    std::vector<std::string> steps = clicks(34, 100, 100);
    steps.insert(steps.end(), {"move 100 100", "press"});
    return steps;
}

// Every screen that shows a picture: the cover, the demonstration's slides and its PCX
// picture, the exercise's pictures and both lessons' exit icons.
const Journey kPictureJourneys[] = {
    {"LauncherCover", {"tutorix", "-nosound"}, {"idle", "key Esc"}},
    {"DemonstrationSlides", {"modtour", "-wmz", "-ns"}, demonstration_steps()},
    {"ExerciseDrawingAndResult",
     {"handson", "-wmz", "-ns"},
     [] {
         std::vector<std::string> steps = clicks(7, 320, 300);
         steps.insert(steps.end(), {"move 100 250", "idle", "press", "move 200 350", "idle", "release", "idle",
                                    "move 200 300", "idle", "press", "move 200 250", "idle", "release", "idle"});
         for (int n = 0; n < 3; ++n)
             steps.insert(steps.end(), {"click 320 300", "idle"});
         steps.insert(steps.end(), {"running animview", "click 300 245"});
         return steps;
     }()},
};

// The screen after every step that waits for the programs to settle.
::testing::AssertionResult screens_of(const fs::path& dir, const std::vector<std::string>& command,
                                      const std::vector<std::string>& steps, std::vector<std::string>& screens,
                                      std::string& output) {
    auto session = start(dir, command);
    if (!session) return ::testing::AssertionFailure() << "no session";
    for (const std::string& step : steps) {
        if (auto r = run(*session, {step}); !r) return r;
        if (step.starts_with("idle")) {
            const auto& memory = session->machine().hardware.video.memory;
            screens.emplace_back(memory.begin(), memory.end());
        }
    }
    const zelvane::drive::StepResult ended = session->exit(std::nullopt);
    if (!ended) return ::testing::AssertionFailure() << ended.message;
    output = session->output();
    if (session->exit_status() != 0) return ::testing::AssertionFailure() << "exit status " << *session->exit_status();
    return ::testing::AssertionSuccess();
}

class ReadOnlyInstall : public ::testing::TestWithParam<Journey> {};

TEST_P(ReadOnlyInstall, ShowsEveryPictureAsAWritableOneDoes) {
    const Journey& j = GetParam();
    std::vector<std::string> writable, read_only;
    std::string writable_output, read_only_output;
    ASSERT_TRUE(screens_of(make_run_dir(), j.command, j.steps, writable, writable_output));
    const fs::path dir = read_only_run_dir();
    struct Writable { // so that the directory can be cleared however the test ends
        fs::path dir;
        ~Writable() { fs::permissions(dir, fs::perms::owner_all); }
    } writable_again{dir};
    ASSERT_TRUE(screens_of(dir, as_user(j.command), j.steps, read_only, read_only_output));
    for (const char* refusal : {"CAN'T OPEN", "ERROR READING", "error in open file"})
        EXPECT_EQ(read_only_output.find(refusal), std::string::npos) << read_only_output;
    ASSERT_EQ(read_only.size(), writable.size());
    for (std::size_t i = 0; i < writable.size(); ++i)
        EXPECT_TRUE(read_only[i] == writable[i]) << "screen " << i;
}

INSTANTIATE_TEST_SUITE_P(Pictures, ReadOnlyInstall, ::testing::ValuesIn(kPictureJourneys),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Kind { Fifo, Directory, EndlessDevice };

struct NotAFile {
    const char* name;
    const char* file;
    Kind kind;
    Journey journey;
    std::string message; // on standard output; empty where the program says nothing
    int status;
};

std::ostream& operator<<(std::ostream& os, const NotAFile& n) {
    return os << n.name;
}

const std::string kNoFont = "Error:can't open chinese font!";

const NotAFile kNotFiles[] = {
    {"FontAsFifo", "hzk16", Kind::Fifo, {"", {"tutorix", "-nosound"}, {}}, kNoFont, 0},
    {"FontAsDirectory", "hzk16", Kind::Directory, {"", {"modtour", "-wmz", "-ns"}, {}}, kNoFont, 0},
    {"PlayersFontAsFifo", "hzk16", Kind::Fifo, {"", {"animview"}, {}}, "Open Chinese font library Error!", 1},
    {"CoverAsFifo",
     "cover.dat",
     Kind::Fifo,
     {"", {"tutorix", "-nosound"}, {"idle", "key Esc"}},
     "error in open file",
     0},
    {"PcxPictureAsFifo",
     "rabit.dat",
     Kind::Fifo,
     {"", {"modtour", "-wmz", "-ns"}, demonstration_steps()},
     "CAN'T OPEN rabit.dat,",
     0},
    {"PcxPictureAsDirectory", "top.dat", Kind::Directory, {"", {"handson", "-wmz", "-ns"}, {"idle", "key Esc"}}, "", 0},
    {"SlideAsEndlessDevice",
     "1.dat",
     Kind::EndlessDevice,
     {"", {"modtour", "-wmz", "-ns"}, demonstration_steps()},
     "error in open file",
     0},
    // the launcher says nothing of a song it cannot read: the menu comes without music
    {"SongAsFifo", "ch.dat", Kind::Fifo, {"", {"tutorix"}, {"idle", "mode 12", "key Esc"}}, "", 0},
    {"SoundAsFifo",
     "kyrl.dat",
     Kind::Fifo,
     {"", {"modtour", "-wmz"}, {"idle", "click 100 100", "idle", "key Esc"}},
     "",
     0},
};

class NotRegularFiles : public ::testing::TestWithParam<NotAFile> {};

// A FIFO would block its reader in the open for ever and freeze the screen: each journey must
// run to its end (every waiting step of the driver has a time limit).
TEST_P(NotRegularFiles, AreRefusedAtOnceWithTheProgramsMessage) {
    const NotAFile& n = GetParam();
    const fs::path dir = make_run_dir();
    const fs::path path = dir / n.file;
    fs::remove(path);
    switch (n.kind) {
    case Kind::Fifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        break;
    case Kind::Directory:
        fs::create_directory(path);
        break;
    case Kind::EndlessDevice:
        fs::create_symlink("/dev/zero", path);
        break;
    }
    auto session = start(dir, n.journey.command);
    ASSERT_TRUE(session);
    EXPECT_TRUE(run(*session, n.journey.steps));
    const zelvane::drive::StepResult ended = session->exit(std::nullopt);
    ASSERT_TRUE(ended) << ended.message;
    EXPECT_EQ(session->exit_status(), n.status) << session->output();
    if (!n.message.empty()) {
        EXPECT_NE(session->output().find(n.message), std::string::npos) << session->output();
    }
}

INSTANTIATE_TEST_SUITE_P(DataFiles, NotRegularFiles, ::testing::ValuesIn(kNotFiles),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
