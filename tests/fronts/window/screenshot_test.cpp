// Where F12 puts its pictures, and what it writes there: a PNG of the screen without the pointer,
// numbered after the pictures already in the folder, or a reason when it cannot (a folder that
// cannot be made, the file size limit), leaving no half picture behind.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <png.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "screenshot.h"
#include "zelvane/screen.h"

namespace {

namespace fs = std::filesystem;
using zelvane::display::screenshot_folder;
using zelvane::display::write_numbered_screenshot;

// Each test has a folder of its own, removed with everything in it when the object goes out of
// scope, also after an ASSERT has left the test early.
struct Scratch {
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "zelvane-shot-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so pattern holds the real name afterwards
        // and must be a writable string.
        dir = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~Scratch() {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

struct FolderCase {
    const char* name;
    // A name that is absent here is looked up as null, while an empty value is passed on as an
    // empty string; the cases cover both.
    std::map<std::string, std::string> env; // "$T" stands for the scratch folder
    const char* user_dirs;                  // the contents of $T/config/user-dirs.dirs, or null
    const char* want;                       // relative to the scratch folder; "" for no folder
};

class ScreenshotFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(ScreenshotFolder, IsWhereTheDesktopKeepsPictures) {
    Scratch t;
    const FolderCase& c = GetParam();
    // The lookup below hands out pointers into these strings, so the map has to outlive the call
    // and stay unchanged during it.
    std::map<std::string, std::string> env;
    for (const auto& [k, v] : c.env) {
        std::string value = v;
        if (auto at = value.find("$T"); at != std::string::npos) value.replace(at, 2, t.dir.string());
        env[k] = value;
    }
    if (c.user_dirs) {
        fs::create_directories(t.dir / "config");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the folder is looked up.
        std::ofstream(t.dir / "config" / "user-dirs.dirs") << c.user_dirs;
    }
    // The lookup stands in for the real environment, so the result does not depend on the account
    // that runs the test.
    const fs::path got = screenshot_folder([&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(got, *c.want ? t.dir / c.want : fs::path());
}

// The value wanted is not on the first line, and its $HOME has to be expanded: with HOME at the
// scratch folder, the pictures go to Bilder/zelvane in it.
const char* const kUserDirs = "# written by xdg-user-dirs-update\n"
                              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                              "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";

// The cases fix the order of the sources: the program's own variable, then XDG_PICTURES_DIR, then
// user-dirs.dirs, then Pictures under HOME. The first is used as it is, while the others get a
// zelvane folder added.
INSTANTIATE_TEST_SUITE_P(
    Environments, ScreenshotFolder,
    testing::Values(FolderCase{"ChosenFolderWinsOverEverything",
                               {{"ZELVANE_SCREENSHOTS", "$T/mine"}, {"XDG_PICTURES_DIR", "$T/p"}, {"HOME", "$T"}},
                               nullptr,
                               "mine"},
                    FolderCase{"PicturesFolderFromTheEnvironment",
                               {{"XDG_PICTURES_DIR", "$T/p"}, {"HOME", "$T"}},
                               nullptr,
                               "p/zelvane"},
                    FolderCase{"PicturesFolderFromUserDirs",
                               {{"HOME", "$T"}, {"XDG_CONFIG_HOME", "$T/config"}},
                               kUserDirs,
                               "Bilder/zelvane"},
                    FolderCase{"UserDirsWithoutPicturesMeansHomePictures",
                               {{"HOME", "$T"}, {"XDG_CONFIG_HOME", "$T/config"}},
                               "XDG_MUSIC_DIR=\"$HOME/M\"\n",
                               "Pictures/zelvane"},
                    FolderCase{"NothingSetButHome", {{"HOME", "$T"}}, nullptr, "Pictures/zelvane"},
                    FolderCase{"EmptyValuesCountAsUnset",
                               {{"ZELVANE_SCREENSHOTS", ""}, {"XDG_PICTURES_DIR", ""}, {"HOME", "$T"}},
                               nullptr,
                               "Pictures/zelvane"},
                    FolderCase{"NoHome", {}, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenshotFolder, AbsolutePathInUserDirsIsTakenAsItIs) {
    Scratch t;
    fs::create_directories(t.dir / "config");
    std::ofstream(t.dir / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << (t.dir / "abs").string() << "\"\n";
    // The string is kept outside the lambda because the lambda returns a pointer into it.
    const std::string config = (t.dir / "config").string();
    const fs::path got = screenshot_folder([&](const char* name) -> const char* {
        // HOME points elsewhere, so a path wrongly put under it would show in the result.
        if (std::string(name) == "HOME") return "/nowhere";
        if (std::string(name) == "XDG_CONFIG_HOME") return config.c_str();
        return nullptr;
    });
    EXPECT_EQ(got, t.dir / "abs" / "zelvane");
}

struct Machine {
    Machine() {
        std::string error;
        auto made = zelvane::create_machine({.start_display = false}, &error);
        EXPECT_TRUE(made) << error;
        mapping = std::move(*made);
    }
    // The reference points into the mapping, so it is good only while this object lives.
    zelvane::Video& video() { return mapping->hardware.video; }
    zelvane::MachineMapping mapping;
};

TEST(NumberedScreenshot, MakesTheFolderAndTakesTheFirstFreeNumber) {
    Scratch t;
    Machine m;
    m.video().mode = 0x13;
    m.video().memory[0] = 4; // the DAC's power-on red at the top left
    // Neither of these two folders exists yet, so the first picture has to make both.
    const fs::path folder = t.dir / "Pictures" / "zelvane";
    std::string error;
    const auto first = write_numbered_screenshot(m.video(), folder, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(*first, folder / "zelvane-001.png");
    // With 001 removed and 002 put in its place the numbers have a gap: the next picture fills
    // 001, and the one after it must step over 002 to 003.
    fs::remove(folder / "zelvane-001.png");
    // The content is no PNG, so it is the name alone that takes the number.
    std::ofstream(folder / "zelvane-002.png") << "taken";
    const auto next = write_numbered_screenshot(m.video(), folder, &error);
    ASSERT_TRUE(next) << error;
    EXPECT_EQ(*next, folder / "zelvane-001.png") << "a free number below the others is taken";
    const auto third = write_numbered_screenshot(m.video(), folder, &error);
    ASSERT_TRUE(third) << error;
    EXPECT_EQ(*third, folder / "zelvane-003.png") << "an existing picture is never overwritten";

    png_image image{};
    // libpng checks the version before it reads anything, so it is set first.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, third->c_str()));
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 200u);
    // The format is chosen after the header is read and before the buffer is sized: 320 x 200 x 3
    // makes 192000 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    const auto red = zelvane::dac_colour(m.video(), 4);
    EXPECT_EQ((std::array<png_byte, 3>{rgb[0], rgb[1], rgb[2]}), red);
}

TEST(NumberedScreenshot, SaysWhyWhenTheFolderCannotBeMade) {
    Scratch t;
    Machine m;
    // A plain file in the place of a parent folder makes the creation fail whatever rights the
    // test runs with.
    std::ofstream(t.dir / "file") << "not a folder";
    std::string error;
    EXPECT_FALSE(write_numbered_screenshot(m.video(), t.dir / "file" / "zelvane", &error));
    EXPECT_NE(error.find((t.dir / "file" / "zelvane").string()), std::string::npos) << error;
    // An empty path is what screenshot_folder gives when HOME is not set, so the reason has to
    // name that variable.
    EXPECT_FALSE(write_numbered_screenshot(m.video(), fs::path(), &error));
    EXPECT_NE(error.find("HOME"), std::string::npos) << error;
}

TEST(NumberedScreenshot, PastTheFileSizeLimitSaysWhyAndLeavesNothing) {
    Scratch t;
    Machine m;
    m.video().mode = 0x12;
    // The fixed seed gives the same picture in every run. Even at four bits a pixel, 640 x 480 of
    // noise takes about 150 KB, well over the 64 KB allowed below.
    std::mt19937 noise(7); // noise does not compress: the picture is large on disk
    for (auto& pixel : m.video().memory)
        pixel = static_cast<std::uint8_t>(noise() & 15);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process. Once it is ignored, the write fails with an error
    // that the code can report.
    auto* old_handler = std::signal(SIGXFSZ, SIG_IGN); // as the window has it
    rlimit small = old;
    // Only the soft limit is lowered: the hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const auto path = write_numbered_screenshot(m.video(), t.dir, &error);
    // The limit and the handler belong to the whole process, so both are put back before any check
    // and the later tests run as usual.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(path);
    EXPECT_EQ(error, "cannot write " + (t.dir / "zelvane-001.png").string() + ": File too large");
    EXPECT_FALSE(fs::exists(t.dir / "zelvane-001.png"));
}

} // namespace
