// The server's look at its data before it opens: a data folder the sessions could not read is
// named with the file and the reason, so that the classroom does not open on blank pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "data_check.h"
#include "zelvane/test/case_name.h"

namespace zelvane::web {
namespace {

namespace fs = std::filesystem;

struct DataCase {
    const char* name;
    void (*spoil)(const fs::path& folder); // what is done to a folder of readable files
    const char* said;                      // a part of the sentence, or nullptr: nothing said
    friend std::ostream& operator<<(std::ostream& os, const DataCase& c) { return os << c.name; }
};

class DataCheck : public testing::TestWithParam<DataCase> {};

// The check as a user other than root, who reads every file: in a child that gave up root.
std::string check_as_user(const fs::path& folder) {
    if (geteuid() != 0) return unreadable_data(folder);
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(1);
        const std::string said = unreadable_data(folder);
        (void)!write(out[1], said.data(), said.size());
        _exit(0);
    }
    close(out[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "the child could not give up root";
}

TEST_P(DataCheck, NamesWhatCannotBeRead) {
    std::string pattern = (fs::temp_directory_path() / "web-data-check-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const fs::path folder = fs::path(pattern) / "data";
    fs::create_directory(folder);
    std::ofstream(folder / "hzk16") << "font";
    std::ofstream(folder / "cover.dat") << "picture";
    std::ofstream(folder / "empty.dat");
    fs::create_directory(folder / "sub");
    fs::permissions(pattern, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    GetParam().spoil(folder);
    const std::string said = check_as_user(folder);
    std::error_code ec;
    fs::permissions(folder, fs::perms::owner_all, ec);
    fs::permissions(folder / "cover.dat", fs::perms::owner_all, ec);
    fs::remove_all(pattern);
    if (!GetParam().said)
        EXPECT_EQ(said, "");
    else
        EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DataCheck,
    testing::Values(DataCase{"Readable", [](const fs::path&) {}, nullptr},
                    DataCase{"LinkToNothing",
                             [](const fs::path& f) { fs::create_symlink(f / "gone" / "3d.FLI", f / "3d.FLI"); },
                             "3d.FLI: No such file or directory"},
                    DataCase{"NoFolder", [](const fs::path& f) { fs::remove_all(f); }, "cannot read the folder"},
                    DataCase{"FileNotForUs",
                             [](const fs::path& f) { fs::permissions(f / "cover.dat", fs::perms::none); },
                             "cover.dat: Permission denied"},
                    DataCase{"FolderNotForUs", [](const fs::path& f) { fs::permissions(f, fs::perms::others_exec); },
                             "Permission denied"}),
    zelvane::test::case_name);

} // namespace
} // namespace zelvane::web
