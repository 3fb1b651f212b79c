// Names a session's programs may open: its own folder and the courseware's data, nothing of
// another session, nothing outside, whatever the name or the links on its way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "dos.h"
#include "zelvane/confine.h"

namespace {

namespace fs = std::filesystem;

// A server's folders as they stand while two sessions run: the data, and each session's
// folder with links to the data and a file of its own.
class Confine : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zelvane-confine-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        root_ = fs::canonical(pattern);
        data_ = root_ / "data";
        mine_ = root_ / "session-mine";
        other_ = root_ / "session-other";
        for (const fs::path& dir : {data_, mine_, other_})
            fs::create_directories(dir);
        std::ofstream(data_ / "3d.FLI") << "data";
        std::ofstream(mine_ / "mine.txt") << "mine";
        std::ofstream(other_ / "secret.txt") << "theirs";
        std::ofstream(root_ / "outside.txt") << "outside";
        fs::create_directories(mine_ / "sub");
        fs::create_symlink(data_ / "3d.FLI", mine_ / "3d.FLI");
        fs::create_symlink(other_ / "secret.txt", mine_ / "link-to-other");
        fs::create_symlink("/etc/passwd", mine_ / "link-to-etc");
        fs::create_symlink(root_, mine_ / "link-to-root");
        saved_ = fs::current_path();
        fs::current_path(mine_);
        folders_ = {mine_.string(), data_.string()};
    }
    void TearDown() override {
        fs::current_path(saved_);
        fs::remove_all(root_);
    }

    fs::path root_, data_, mine_, other_, saved_;
    std::vector<std::string> folders_;
};

struct NameCase {
    const char* name;
    std::string path; // "OTHER" and "ROOT" stand for those folders
    bool allowed;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

const NameCase kNames[] = {
    {"own_file", "mine.txt", true},
    {"own_new_file", "new.sav", true},
    {"own_sub_folder", "sub/new.sav", true},
    {"data_through_its_link", "3d.FLI", true},
    {"absolute_other_session", "OTHER/secret.txt", false},
    {"absolute_system_file", "/etc/passwd", false},
    {"dot_dot_to_other_session", "../session-other/secret.txt", false},
    {"dot_dot_to_root", "../outside.txt", false},
    {"dot_dot_back_in", "sub/../mine.txt", false},
    {"dos_separator_dot_dot", "..\\session-other\\secret.txt", false},
    {"dos_absolute", "\\etc\\passwd", false},
    {"symlink_to_other_session", "link-to-other", false},
    {"symlink_to_system_file", "link-to-etc", false},
    {"through_symlinked_folder", "link-to-root/outside.txt", false},
    {"new_file_through_symlinked_folder", "link-to-root/made.txt", false},
    {"long_name", std::string(300, 'a'), false},
    {"empty_name", "", false},
};

class ConfineNames : public Confine, public testing::WithParamInterface<NameCase> {};

TEST_P(ConfineNames, ReachOnlyTheSessionsFolderAndTheData) {
    std::string path = GetParam().path;
    if (path.rfind("OTHER", 0) == 0) path.replace(0, 5, other_.string());
    EXPECT_EQ(zelvane::name_allowed(path.c_str(), folders_), GetParam().allowed);
    // with nothing confined (a learner's own machine), every name is as before
    EXPECT_TRUE(zelvane::name_allowed(path.c_str(), {}));
}

INSTANTIATE_TEST_SUITE_P(Names, ConfineNames, testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

// The programs' own file opening honours the setting: in a child, so that the setting read
// once per process is this one.
TEST_F(Confine, DosFileOpeningRefusesWhatTheSettingForbids) {
    const std::string setting = mine_.string() + ":" + data_.string();
    const std::string other = (other_ / "secret.txt").string();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv(zelvane::kConfineVariable, setting.c_str(), 1);
        int fails = 0;
        std::FILE* f = dos_fopen("3D.fli", "rb"); // the DOS name in another case, through the link
        if (!f)
            fails |= 1;
        else
            std::fclose(f);
        if (dos_fopen(other.c_str(), "rb")) fails |= 2;
        if (dos_fopen("LINK-TO-OTHER", "rb")) fails |= 4; // found by case, still a link out
        if (dos_fopen("../outside.txt", "rb")) fails |= 8;
        f = dos_fopen("saved.sav", "wb");
        if (!f)
            fails |= 16;
        else
            std::fclose(f);
        _exit(fails);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
