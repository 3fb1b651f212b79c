// The sound-effect program s: plays a WAV file to its end and leaves with status 0; a file it
// cannot play gets one line on standard error and status 1. The WAV is written by libsndfile.
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include "zelvane/test/case_name.h"

// POSIX leaves it to the program to declare environ; run_s passes it on so that the child runs in
// the same environment as the test.
extern char** environ;

namespace zelvane::audio::test {
namespace {

// The status is the child's exit code, or -1 when it could not be started or did not exit
// normally, so neither case can pass for a 0 or a 1.
struct Ran {
    int status;
    std::string out;
    std::string err;
    double seconds;
};

// Stream-buffer iterators skip no whitespace, so the newlines that the one-line check counts
// survive. A file that cannot be opened reads as empty text.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The child writes into files in dir rather than pipes, so it cannot block on a full pipe while
// the parent waits for it. A second run in the same directory overwrites the first one's output.
Ran run_s(const TempDir& dir, const std::string& argument) {
    const std::string program = std::string(ZELVANE_RUN_DIR) + "/s";
    const std::string out = dir.file("stdout"), err = dir.file("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv{const_cast<char*>("s"), const_cast<char*>(argument.c_str()), nullptr};
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno; on failure there is no child
    // to wait for.
    if (spawned != 0) return {-1, "", "could not start " + program, 0};
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Both files are read only after waitpid, when the child has finished writing them.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err), seconds};
}

// The sample count is cut to a whole number: 0.25 s at 22050 Hz is 5512.5, so 5512 samples are
// written.
std::string write_tone(const TempDir& dir, const std::string& name, double seconds) {
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const std::string path = dir.file(name);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<short> samples(std::size_t(seconds * info.samplerate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = short(8000 * std::sin(2 * M_PI * 440.0 * double(i) / info.samplerate));
    sf_write_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
    return path;
}

TEST(SoundEffectProgram, PlaysTheFileToItsEndAndLeaves) {
    TempDir dir;
    const std::string wav = write_tone(dir, "kyrl.dat", 0.25);
    const Ran ran = run_s(dir, wav);
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "");
    // it waits for the sound, which the dummy driver plays in real time
    EXPECT_GE(ran.seconds, 0.25);
}

struct BadFile {
    const char* name;
    std::vector<std::uint8_t> bytes; // empty: no file at all
};

class SoundEffectRefuses : public testing::TestWithParam<BadFile> {};

TEST_P(SoundEffectRefuses, WithOneLineOnStandardErrorAndStatusOne) {
    TempDir dir;
    const std::string path =
        GetParam().bytes.empty() ? dir.file("water.dat") : dir.write("water.dat", GetParam().bytes);
    const Ran ran = run_s(dir, path);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "");
    ASSERT_FALSE(ran.err.empty());
    // The first newline must also be the last character, which means exactly one line. Empty text
    // has to be ruled out beforehand: find would give npos and size() - 1 would wrap round to the
    // same value.
    EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << ran.err;
    EXPECT_NE(ran.err.find("water.dat"), std::string::npos) << ran.err;
}

INSTANTIATE_TEST_SUITE_P(Files, SoundEffectRefuses,
                         testing::Values(BadFile{"Missing", {}},
                                         BadFile{"NotAWaveFile", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
                                         BadFile{"CutOffHeader",
                                                 {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E'}}),
                         zelvane::test::case_name);

} // namespace
} // namespace zelvane::audio::test
