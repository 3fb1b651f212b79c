// The command interpreter: words and redirection, where a program is found, what the child
// receives and what comes back.  The child is a small program that prints its arguments.
#include "machine_fixture.h"
#include "zelvane/program_lookup.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include "zelvane/test/case_name.h"

namespace zelvane {
namespace {

namespace fs = std::filesystem;

// The path of the argument-printing program comes from the build. Tests that call it without
// place() rely on it lying in the same directory as the test binary.
const fs::path kEchoArgs = ECHO_ARGS;
const fs::path kBesideTests = kEchoArgs.parent_path(); // the running test binary's directory

struct ParseCase {
    const char* name;
    const char* line;
    std::vector<std::string> words;
    // No value means that the line has no redirection, which differs from a redirection to
    // /dev/null.
    std::optional<std::string> output;
    friend std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.name; }
};

class CommandParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandParse, SplitsWordsAndRedirection) {
    CommandLine line = parse_command(GetParam().line);
    EXPECT_EQ(line.words, GetParam().words);
    EXPECT_EQ(line.output, GetParam().output);
}

// Words are cut at blanks and tabs, and ">" ends a word even without a blank: "kyrl.dat>nul" gives
// the word "kyrl.dat" and an output. The name nul, in any case, turns into /dev/null, while
// another name such as log.txt is kept. Quotes do not group, so "b c" in quotes stays two words
// with one mark on each.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandParse,
    ::testing::Values(ParseCase{"LessonLine", "modtour -wmz -ns", {"modtour", "-wmz", "-ns"}, std::nullopt},
                      ParseCase{"RunsOfBlanksAndTabs", "  handson\t -wmz   ", {"handson", "-wmz"}, std::nullopt},
                      ParseCase{"Empty", "   ", {}, std::nullopt},
                      ParseCase{"NulGlued", "s kyrl.dat >nul", {"s", "kyrl.dat"}, "/dev/null"},
                      ParseCase{"NulApart", "s water.dat > nul", {"s", "water.dat"}, "/dev/null"},
                      ParseCase{"NulAnyCase", "s water.dat >NUL", {"s", "water.dat"}, "/dev/null"},
                      ParseCase{"NulGluedToTheWord", "s kyrl.dat>nul", {"s", "kyrl.dat"}, "/dev/null"},
                      ParseCase{"ToAFile", "play > log.txt", {"play"}, "log.txt"},
                      ParseCase{"QuotesAreLetters", "a \"b c\"", {"a", "\"b", "c\""}, std::nullopt},
                      ParseCase{"ShellSyntaxIsWords",
                                "a ; b | c && $(d) `e`",
                                {"a", ";", "b", "|", "c", "&&", "$(d)", "`e`"},
                                std::nullopt}),
    zelvane::test::case_name);

// A scratch current directory and a scratch directory on PATH, restored afterwards.
class CommandTest : public testing::MachineTest {
  protected:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    CommandTest() : root_(fs::temp_directory_path() / ("zv-command-" + std::to_string(getpid()))) {
        fs::create_directories(root_ / "cwd");
        fs::create_directories(root_ / "path");
        old_cwd_ = fs::current_path();
        fs::current_path(root_ / "cwd");
        // getenv returns null for an unset variable, which must not be assigned to a string.
        if (const char* p = std::getenv("PATH")) old_path_ = p;
        // The scratch directory goes in front, so a program placed there is found before one of
        // the same name elsewhere on PATH.
        setenv("PATH", ((root_ / "path").string() + ":" + old_path_).c_str(), 1);
    }
    ~CommandTest() override {
        // The process has to leave the scratch directory before that is deleted, or it would be
        // left without a valid current directory.
        fs::current_path(old_cwd_);
        setenv("PATH", old_path_.c_str(), 1);
        fs::remove_all(root_);
    }
    // Puts a copy of the echo program under another name. copy_file carries the permissions along,
    // so the copy can be run, and a second call for the same name overwrites the first.
    fs::path place(const std::string& dir, const std::string& name) {
        fs::path to = root_ / dir / name;
        fs::copy_file(kEchoArgs, to, fs::copy_options::overwrite_existing);
        return to;
    }

    // Runs a command line with our standard output caught in a file.
    std::string run(const std::string& line, int* status = nullptr) {
        // Text still waiting in stdio's buffer would otherwise be written into the capture file.
        std::fflush(stdout);
        fs::path file = root_ / "stdout.txt";
        // The duplicate keeps the real standard output open while descriptor 1 points at the file;
        // the child inherits descriptor 1, so its output is caught as well.
        int saved = dup(STDOUT_FILENO);
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
        close(fd);
        int result = run_command(line.c_str());
        // Anything this process printed through stdio during the command must reach the file
        // before descriptor 1 is switched back.
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        if (status) *status = result;
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path root_, old_cwd_;
    std::string old_path_;
};

// One name is placed in steps, from the last place searched to the first, so each new result shows
// a nearer place winning. A hit in the current directory comes back as "./name", the others as
// full paths.
TEST_F(CommandTest, LookupOrderIsCurrentDirectoryThenBesideUsThenPath) {
    place("path", "zv-echo-args");
    EXPECT_EQ(find_program("zv-echo-args"), (kBesideTests / "zv-echo-args").string()); // beside us before PATH
    place("cwd", "zv-echo-args");
    EXPECT_EQ(find_program("zv-echo-args"), "./zv-echo-args"); // the current directory first
    place("path", "zv-path-only");
    EXPECT_EQ(find_program("zv-path-only"), (root_ / "path" / "zv-path-only").string());
    EXPECT_EQ(find_program("zv-nowhere"), std::nullopt);
}

struct NameCase {
    const char* name;
    const char* asked;
    const char* on_disk; // placed in the current directory
    friend std::ostream& operator<<(std::ostream& os, const NameCase& c) { return os << c.name; }
};

class CommandNames : public CommandTest, public ::testing::WithParamInterface<NameCase> {};

// The result must carry the spelling found on disk, not the one asked for: "tutorix" gives
// "./TUTORIX".
TEST_P(CommandNames, DosNameFindsTheProgram) {
    place("cwd", GetParam().on_disk);
    EXPECT_EQ(find_program(GetParam().asked), std::string("./") + GetParam().on_disk);
}

INSTANTIATE_TEST_SUITE_P(Names, CommandNames,
                         ::testing::Values(NameCase{"Exact", "animview", "animview"},
                                           NameCase{"ExeSuffix", "animview.exe", "animview"},
                                           NameCase{"UpperCase", "MODTOUR", "modtour"},
                                           NameCase{"UpperCaseWithExe", "ANIMVIEW.EXE", "animview"},
                                           NameCase{"ComSuffix", "play.com", "play"},
                                           NameCase{"MixedCaseOnDisk", "tutorix", "TUTORIX"}),
                         zelvane::test::case_name);

// The copy in the current directory would win by order, but without its execute bit the search
// passes over it and goes on to the one beside the tests.
TEST_F(CommandTest, FileWithoutExecutePermissionIsNotAProgram) {
    place("cwd", "zv-echo-args");
    fs::permissions(root_ / "cwd" / "zv-echo-args", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(find_program("zv-echo-args"), (kBesideTests / "zv-echo-args").string());
}

TEST_F(CommandTest, ChildGetsItsPathAndTheWords) {
    place("cwd", "handson");
    // Starting at -1 shows whether run() really stored a status, as success is 0.
    int status = -1;
    // The child's first argument is the path that was found, not the name typed, and the run of
    // blanks between the options yields no empty word.
    EXPECT_EQ(run("HANDSON.EXE -wmz   -ns", &status), "[./handson]\n[-wmz]\n[-ns]\n");
    EXPECT_EQ(status, 0);
}

struct ShellCase {
    const char* name;
    const char* args;
    const char* printed;
    friend std::ostream& operator<<(std::ostream& os, const ShellCase& c) { return os << c.name; }
};

class CommandNoShell : public CommandTest, public ::testing::WithParamInterface<ShellCase> {};

TEST_P(CommandNoShell, ShellSyntaxReachesTheChildAsPlainWords) {
    std::string out = run(std::string("zv-echo-args ") + GetParam().args);
    // The program is not placed in the current directory, so it is found beside the tests and its
    // full path is the first line printed.
    EXPECT_EQ(out, (kBesideTests / "zv-echo-args").string().insert(0, "[") + "]\n" + GetParam().printed);
    EXPECT_FALSE(fs::exists(root_ / "cwd" / "pwned")); // nothing ran the words
}

// Only blanks divide these lines: "$(touch pwned)" arrives as "$(touch" and "pwned)", and $HOME
// arrives unexpanded.
INSTANTIATE_TEST_SUITE_P(Syntax, CommandNoShell,
                         ::testing::Values(ShellCase{"Semicolon", "a ; touch pwned", "[a]\n[;]\n[touch]\n[pwned]\n"},
                                           ShellCase{"CommandSubstitution", "$(touch pwned)", "[$(touch]\n[pwned)]\n"},
                                           ShellCase{"Pipe", "a | touch pwned", "[a]\n[|]\n[touch]\n[pwned]\n"},
                                           ShellCase{"AndAnd", "a && touch pwned", "[a]\n[&&]\n[touch]\n[pwned]\n"},
                                           ShellCase{"Backticks", "`touch pwned`", "[`touch]\n[pwned`]\n"},
                                           ShellCase{"Variable", "$HOME", "[$HOME]\n"}),
                         zelvane::test::case_name);

TEST_F(CommandTest, RedirectionToNulSilencesTheChild) {
    int status = -1;
    EXPECT_EQ(run("zv-echo-args kyrl.dat >nul", &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run("zv-echo-args water.dat > NUL"), "");
    // The name must be treated as the null device, not created as a file in the current directory.
    EXPECT_FALSE(fs::exists(root_ / "cwd" / "nul"));
}

TEST_F(CommandTest, MissingProgramIsReportedInDosWords) {
    int status = -1;
    // run() catches standard output alone, so this also fixes where the message goes.
    EXPECT_EQ(run("zv-nowhere -wmz", &status), "Bad command or file name\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(run("", &status), ""); // an empty line runs nothing and says nothing
    EXPECT_EQ(status, 0);
}

struct StatusCase {
    const char* name;
    const char* args;
    int status;
    friend std::ostream& operator<<(std::ostream& os, const StatusCase& c) { return os << c.name; }
};

class CommandStatus : public CommandTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(CommandStatus, ChildsEndComesBack) {
    int status = -1;
    // The redirection keeps the printed arguments out of the way; the status has to come through
    // it unchanged.
    run(std::string("zv-echo-args ") + GetParam().args + " >nul", &status);
    EXPECT_EQ(status, GetParam().status);
}

// A normal exit hands back the child's own code, up to 255. A death by signal gives 128 plus its
// number, so --kill 9 gives 137 and --kill 15 gives 143.
INSTANTIATE_TEST_SUITE_P(Ends, CommandStatus,
                         ::testing::Values(StatusCase{"Zero", "--exit 0", 0}, StatusCase{"One", "--exit 1", 1},
                                           StatusCase{"Large", "--exit 255", 255},
                                           StatusCase{"KilledIs128PlusSignal", "--kill 9", 128 + SIGKILL},
                                           StatusCase{"Terminated", "--kill 15", 128 + SIGTERM}),
                         zelvane::test::case_name);

// SIGINT's default action would end the test process, so reaching the checks at all shows that the
// signals were ignored while the child ran.
TEST_F(CommandTest, InterruptsDuringTheChildAreIgnoredAndRestoredAfter) {
    struct sigaction before {};
    // With a null new action, sigaction just reads the current handler and changes nothing.
    sigaction(SIGINT, nullptr, &before);
    int status = -1;
    run("zv-echo-args --interrupt >nul", &status); // the child sends SIGINT and SIGQUIT to us
    EXPECT_EQ(status, 0);
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

} // namespace
} // namespace zelvane
