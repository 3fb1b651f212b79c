// The package installed with cmake --install into a fresh prefix and used from there as a
// person would: the `zelvane` command from anywhere, the desktop entry and its icon, and the
// launcher driven headless to its menu and into a lesson, with nothing of the build tree on PATH.
#include "zelvane/drive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>
#include "zelvane/test/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The programs of the package as they are built into the run directory.
constexpr const char* kPrograms[] = {"tutorix", "modtour", "handson",         "animview",      "open",       "ending",
                                     "play",    "s",       "zelvane-display", "zelvane-drive", "zelvane-web"};
constexpr const char* kCleanPath = "/usr/bin:/bin";

struct Ran {
    int status = -1;
    std::string output;
};

// A shell command line with standard error folded into the output.
Ran run(const std::string& command) {
    Ran ran;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return ran;
    std::array<char, 4096> chunk{};
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        ran.output.append(chunk.data(), n);
    const int status = pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ran;
}

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool is_executable_file(const fs::path& p) {
    return fs::is_regular_file(p) && access(p.c_str(), X_OK) == 0;
}

class Installed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        root_dir_ = std::make_unique<zelvane::test::TempDir>("zelvane-install");
        root_ = root_dir_->path();
        prefix_ = root_ / "prefix";
        const Ran install = run(std::string(quoted(ZELVANE_CMAKE)) + " --install " + quoted(ZELVANE_BIN_DIR) +
                                " --prefix " + quoted(prefix_));
        ASSERT_EQ(install.status, 0) << install.output;
    }
    static void TearDownTestSuite() { root_dir_.reset(); }

    // The command run from the root directory, where there are no data files, with a clean PATH.
    static Ran zelvane(const fs::path& command, const std::string& args) {
        return run("cd / && PATH=" + std::string(kCleanPath) + " " + quoted(command) + " " + args);
    }

    // where the zelvane command, the programs and the data were installed under the prefix
    static fs::path bin() { return prefix_ / ZELVANE_INSTALL_BINDIR; }
    static fs::path programs() { return prefix_ / ZELVANE_INSTALL_PROGRAMDIR; }
    static fs::path share() { return prefix_ / ZELVANE_INSTALL_DATADIR; }
    static fs::path data() { return share() / "zelvane"; }

    static inline std::unique_ptr<zelvane::test::TempDir> root_dir_;
    static inline fs::path root_;
    static inline fs::path prefix_;
};

TEST_F(Installed, ProgramsLieSideBySideInBinAndEveryDataFileIsInTheDataDirectory) {
    const fs::path run_dir = ZELVANE_RUN_DIR;
    EXPECT_TRUE(is_executable_file(bin() / "zelvane"));
    for (const char* program : kPrograms) {
        if (!fs::exists(run_dir / program)) continue; // not in this tree yet
        EXPECT_TRUE(is_executable_file(programs() / program)) << program;
    }
    int data_files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(run_dir)) {
        if (!entry.is_regular_file() || access(entry.path().c_str(), X_OK) == 0) continue;
        const fs::path copy = data() / entry.path().filename();
        ASSERT_TRUE(fs::is_regular_file(copy)) << entry.path().filename() << " was not installed";
        EXPECT_EQ(read_file(copy), read_file(entry.path())) << entry.path().filename();
        EXPECT_FALSE(is_executable_file(copy)) << entry.path().filename();
        ++data_files;
    }
    EXPECT_GT(data_files, 0);
    for (const fs::directory_entry& entry : fs::directory_iterator(data()))
        EXPECT_TRUE(fs::exists(run_dir / entry.path().filename())) << entry.path().filename() << " is no data file";
}

TEST_F(Installed, DesktopEntryStartsTheCommandByItsFullPathWithTheIcon) {
    const std::string entry = read_file(share() / "applications" / "zelvane.desktop");
    ASSERT_FALSE(entry.empty());
    std::map<std::string, std::string> keys;
    std::istringstream lines(entry);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "[Desktop Entry]");
    while (std::getline(lines, line))
        if (auto eq = line.find('='); eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Exec"], (bin() / "zelvane").string());
    EXPECT_EQ(keys["Terminal"], "false");
    ASSERT_EQ(keys["Icon"], "zelvane");

    // a PNG whose header says 128 x 128
    const std::string png = read_file(share() / "icons" / "hicolor" / "128x128" / "apps" / "zelvane.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    const auto be32 = [&](std::size_t at) {
        return static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
               static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 128);
    EXPECT_EQ(be32(20), 128);
}

// How the command is reached: by its path, or through a link in a directory of the person's own.
enum class Reached { ByPath, ThroughALink };

class Command : public Installed, public ::testing::WithParamInterface<Reached> {
  protected:
    fs::path command() {
        if (GetParam() == Reached::ByPath) return bin() / "zelvane";
        const fs::path link = root_ / "home-bin" / "zelvane";
        std::error_code ignored;
        fs::create_directories(link.parent_path(), ignored);
        if (!fs::is_symlink(link)) fs::create_symlink(bin() / "zelvane", link);
        return link;
    }
};

TEST_P(Command, AboutTextIsTheLaunchersOwn) {
    const Ran built = run("cd " + quoted(ZELVANE_RUN_DIR) + " && ./tutorix -about");
    ASSERT_EQ(built.status, 0);
    const Ran installed = zelvane(command(), "-about");
    EXPECT_EQ(installed.status, 0);
    EXPECT_EQ(installed.output, built.output);
}

TEST_P(Command, HelpNamesTheInstalledLauncher) {
    const Ran help = zelvane(command(), "'/?'");
    EXPECT_EQ(help.status, 0);
    const std::string tail = " /?           This help message.\n";
    const auto end = help.output.find(tail);
    ASSERT_NE(end, std::string::npos) << help.output;
    const auto start = help.output.rfind('\n', end) + 1; // npos + 1 is 0: the first line
    const fs::path named = help.output.substr(start, end - start);
    EXPECT_EQ(fs::weakly_canonical(named), fs::weakly_canonical(programs() / "tutorix")) << help.output;
}

INSTANTIATE_TEST_SUITE_P(Reached, Command, ::testing::Values(Reached::ByPath, Reached::ThroughALink),
                         [](const auto& info) { return info.param == Reached::ByPath ? "ByPath" : "ThroughALink"; });

struct Screen {
    std::vector<std::uint8_t> memory;
    std::array<std::uint8_t, 16> palette{};
    std::array<std::array<std::uint8_t, 3>, 16> dac{};
    bool operator==(const Screen&) const = default;
};

Screen screen_of(const zelvane::Machine& m) {
    Screen s;
    s.memory.assign(m.hardware.video.memory.begin(), m.hardware.video.memory.end());
    s.palette = m.hardware.video.palette;
    for (int i = 0; i < 16; ++i)
        s.dac[i] = m.hardware.video.dac[m.hardware.video.palette[i]];
    return s;
}

std::unique_ptr<zelvane::drive::Session> start(const std::string& dir, const std::string& program) {
    zelvane::drive::Options options;
    options.dir = dir;
    options.forward_output = false;
    std::string error;
    auto session = zelvane::drive::Session::start(options, {program}, &error);
    EXPECT_TRUE(session) << error;
    return session;
}

void expect_held(const zelvane::drive::StepResult& r, const char* step) {
    EXPECT_TRUE(r) << step << ": " << r.message;
}

TEST_F(Installed, LauncherReachesItsMenuAndStartsALessonFoundBesideIt) {
    setenv("PATH", kCleanPath, 1);
    Screen built_menu;
    {
        auto built = start(ZELVANE_RUN_DIR, "./tutorix");
        ASSERT_TRUE(built);
        expect_held(built->idle(), "idle at the built menu");
        built_menu = screen_of(built->machine());
    }
    auto s = start(root_.string(), (bin() / "zelvane").string());
    ASSERT_TRUE(s);
    expect_held(s->idle(), "idle at the menu");
    EXPECT_TRUE(screen_of(s->machine()) == built_menu) << "the installed menu differs from the built one";
    expect_held(s->run("running tutorix"), "launcher");

    expect_held(s->run("click 300 255"), "the second lesson's button");
    expect_held(s->idle(), "idle in the lesson");
    expect_held(s->run("running modtour"), "the lesson, found beside the launcher");
    expect_held(s->run("click 570 412"), "the lesson's exit button");
    expect_held(s->idle(), "idle back at the menu");
    EXPECT_TRUE(screen_of(s->machine()) == built_menu) << "the menu was not rebuilt as it was";
    expect_held(s->run("key Esc"), "Esc");
    expect_held(s->exit(0), "the launcher ends with 0");
    EXPECT_EQ(s->output().find("Bad command or file name"), std::string::npos) << s->output();
}

} // namespace

TEST_F(Installed, TheWebServerFindsTheInstalledData) {
    // started from the root directory with a clean PATH, it names where the courseware is and ends on SIGTERM
    const Ran served =
        zelvane(programs() / "zelvane-web", "--listen 127.0.0.1:0 & pid=$!; sleep 0.5; kill $pid; wait $pid");
    EXPECT_NE(served.output.find("open http://127.0.0.1:"), std::string::npos) << served.output;
    EXPECT_NE(served.output.find("courseware from " + fs::weakly_canonical(data()).string()), std::string::npos)
        << served.output;
}
