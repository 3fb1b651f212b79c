// The session's sound as a listener hears it: the test driver records the machine's card while
// the real programs run, and the recording is held against the songs rendered apart by
// zelvane-song2wav (the same chip code and stamps, so sample for sample), against silence where
// nothing may sound, and against the sound effects the lessons play after each advance.
#include "song.h"
#include "song_bytes.h"
#include "song_file.h"
#include "zelvane/drive.h"
#include "zelvane/test/temp_dir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zelvane;

constexpr int kRate = kChipRate;
constexpr std::size_t kBlock = 1024; // the recorder's and the window's block
constexpr double kAudible = 100.0;   // rms, of 32767

struct Pcm {
    std::vector<std::int16_t> stereo;
    std::size_t frames() const { return stereo.size() / 2; }
};

Pcm read_wav(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Pcm pcm;
    if (!file) return pcm;
    EXPECT_EQ(info.samplerate, kRate);
    EXPECT_EQ(info.channels, 2);
    pcm.stereo.resize(std::size_t(info.frames) * 2);
    sf_readf_short(file, pcm.stereo.data(), info.frames);
    sf_close(file);
    return pcm;
}

double rms(const Pcm& pcm, std::size_t from, std::size_t to) {
    to = std::min(to, pcm.frames());
    if (from >= to) return 0;
    double sum = 0;
    for (std::size_t i = 2 * from; i < 2 * to; ++i)
        sum += double(pcm.stereo[i]) * pcm.stereo[i];
    return std::sqrt(sum / double(2 * (to - from)));
}

std::size_t first_sound(const Pcm& pcm) {
    for (std::size_t i = 0; i < pcm.stereo.size(); ++i)
        if (pcm.stereo[i] != 0) return i / 2;
    return pcm.frames();
}

// A directory of the test's own with the run directory's programs and data linked into it;
// `replace` puts other files under some of the names.
class RunDir : public zelvane::test::RunDir {
  public:
    explicit RunDir(const std::vector<std::pair<std::string, fs::path>>& replace = {})
        : zelvane::test::RunDir("sound") {
        place_all(zelvane::test::Placed::Linked);
        for (const auto& [as, with] : replace)
            place(with, as, zelvane::test::Placed::Copied); // known by that name
    }
};

// A session recorded from its first moment.  Moments are taken on the machine's sound clock, which
// the recording drives, so that a mark set before a step lies before whatever the step makes heard
// however far the recorder ran behind real time; frame() turns one into a frame of the recording.
class Recorded {
  public:
    Recorded(const fs::path& dir, const std::vector<std::string>& command, int time_scale = 0) {
        drive::Options options;
        options.dir = dir.string();
        options.time_scale = time_scale;
        options.forward_output = false;
        options.audio_path = (dir / "session.wav").string();
        wav_ = options.audio_path;
        std::string error;
        session_ = drive::Session::start(options, command, &error);
        EXPECT_TRUE(session_) << error;
    }
    testing::AssertionResult run(const std::vector<std::string>& steps) {
        for (const std::string& step : steps)
            if (drive::StepResult r = session_->run(step); !r)
                return testing::AssertionFailure() << step << ": " << r.message;
        return testing::AssertionSuccess();
    }
    std::size_t now() const { return std::size_t(session_->machine().hardware.sound.clock.load()); }
    drive::Session& session() { return *session_; }
    // Ends the session and reads what it recorded.
    Pcm finish() {
        session_->shutdown(); // the recording ends here, the machine is still there to read
        const auto clock_at_end = std::size_t(session_->machine().hardware.sound.clock.load());
        session_.reset();
        Pcm pcm = read_wav(wav_);
        first_clock_ = clock_at_end - pcm.frames();
        return pcm;
    }
    std::size_t frame(std::size_t mark) const { return mark - first_clock_; }

  private:
    std::unique_ptr<drive::Session> session_;
    fs::path wav_;
    std::size_t first_clock_ = 0;
};

Pcm song2wav(const fs::path& song, const fs::path& wav, double seconds) {
    const std::string command = std::string("'") + SONG2WAV + "' '" + song.string() + "' '" + wav.string() + "' " +
                                std::to_string(seconds) + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return read_wav(wav);
}

constexpr std::size_t seconds(double s) {
    return std::size_t(s * kRate);
}

// --- the launcher's song at the menu, around a lesson -----------------------------------------

TEST(LauncherSong, IsHeardAtTheMenuStopsForALessonAndStartsAgainAfterIt) {
    RunDir dir(std::vector<std::pair<std::string, fs::path>>{
        {"open", LAUNCHER_FAKE}}); // a lesson without music of its own, ended by a click
    Recorded recorded(dir.path(), {"tutorix"}, 1);
    ASSERT_TRUE(recorded.run({"idle", "sleep 1500"}));
    const std::size_t menu_end = recorded.now();
    ASSERT_TRUE(recorded.run({"click 325 175", "sleep 1500"}));
    const std::size_t lesson_end = recorded.now();
    ASSERT_TRUE(recorded.run({"running open", "click 325 240", "idle", "sleep 1500"}));
    const std::size_t back_end = recorded.now();
    ASSERT_TRUE(recorded.run({"key Esc", "exit 0"}));
    const Pcm pcm = recorded.finish();

    const std::size_t menu = recorded.frame(menu_end), lesson = recorded.frame(lesson_end),
                      back = recorded.frame(back_end);
    EXPECT_GT(rms(pcm, menu - seconds(1.0), menu), kAudible);
    // the button's 300 ms and the release tails are over well within the first second
    EXPECT_EQ(rms(pcm, menu + seconds(1.0), lesson), 0.0) << "the song went on into the lesson";
    EXPECT_GT(rms(pcm, back - seconds(1.0), back), kAudible) << "the song did not come back";
}

TEST(LauncherSong, WithNoSoundTheRecordingIsDigitalSilence) {
    RunDir dir;
    Recorded recorded(dir.path(), {"tutorix", "-nosound"});
    ASSERT_TRUE(recorded.run({"idle", "sleep 1500", "click 300 255", "idle", "click 100 300", "idle", "key Esc", "idle",
                              "key Esc", "exit 0"}));
    const Pcm pcm = recorded.finish();
    ASSERT_GT(pcm.frames(), seconds(1.5));
    EXPECT_EQ(first_sound(pcm), pcm.frames());
}

// Frames where a sound starts after at least `gap` frames below `threshold` (the first sound too).
std::vector<std::size_t> onsets(const Pcm& pcm, int threshold = 64, std::size_t gap = 2000) {
    std::vector<std::size_t> found;
    std::size_t quiet = gap;
    for (std::size_t f = 0; f < pcm.frames(); ++f) {
        if (std::max(std::abs(int(pcm.stereo[2 * f])), std::abs(int(pcm.stereo[2 * f + 1]))) > threshold) {
            if (quiet >= gap) found.push_back(f);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return found;
}

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST(LauncherSong, ItsNotesStartAtTheTempoMapsTimesWithinOneBlock) {
    using namespace zelvane::audio::test;
    // eight short piano notes a quarter apart, the tempo doubling from 120 to 240 beats a minute
    // at the fifth; each note has died away before the next one starts
    std::vector<Bytes> events{tempo(0, 500000), ev(0, {0xC0, 0})};
    const std::uint32_t ticks[] = {0, 96, 192, 288, 384, 480, 576, 672};
    std::uint32_t last = 0;
    for (std::uint8_t i = 0; i < 8; ++i) {
        if (ticks[i] == 384) {
            events.push_back(tempo(ticks[i] - last, 250000));
            last = ticks[i];
        }
        events.push_back(ev(ticks[i] - last, {0x90, std::uint8_t(60 + i), 100}));
        events.push_back(ev(12, {0x80, std::uint8_t(60 + i), 0}));
        last = ticks[i] + 12;
    }
    events.push_back(ev(96, {0xB0, 121, 0}));
    const fs::path song = fs::temp_directory_path() / ("zelvane-pulse-" + std::to_string(getpid()) + ".mid");
    write_file(song, smf(0, 96, {track(events)}));
    RunDir dir({{"ch.dat", song}});
    Recorded recorded(dir.path(), {"tutorix"});
    ASSERT_TRUE(recorded.run({"idle", "sleep 3000", "key Esc", "exit 0"}));
    const Pcm pcm = recorded.finish();
    fs::remove(song);

    const double expected_s[] = {0.0, 0.5, 1.0, 1.5, 2.0, 2.25, 2.5, 2.75};
    const std::vector<std::size_t> heard = onsets(pcm);
    ASSERT_GE(heard.size(), std::size(expected_s));
    for (std::size_t i = 0; i < std::size(expected_s); ++i) {
        const double at = double(heard[i] - heard[0]);
        EXPECT_NEAR(at, expected_s[i] * kRate, double(kBlock)) << "note " << i + 1;
    }
}

// --- the session's rendering is song2wav's ---------------------------------------------------

struct SongCase {
    const char* name;
    const char* file; // in the run directory, or an abc2midi fixture
    bool fixture;
};

void PrintTo(const SongCase& c, std::ostream* os) {
    *os << c.name;
}

class LauncherPlays : public testing::TestWithParam<SongCase> {};

TEST_P(LauncherPlays, TheSongAsSong2wavRendersItSampleForSample) {
    const SongCase& c = GetParam();
    const fs::path song = c.fixture ? fs::path(AUDIO_FIXTURE_DIR) / c.file : fs::path(ZELVANE_RUN_DIR) / c.file;
    RunDir dir({{"ch.dat", song}});
    Recorded recorded(dir.path(), {"tutorix"});
    ASSERT_TRUE(recorded.run({"idle", "sleep 3500", "key Esc", "exit 0"}));
    const Pcm heard = recorded.finish();
    const Pcm rendered = song2wav(song, dir.path() / "song2wav.wav", 4.0);

    const std::size_t start = first_sound(heard);
    ASSERT_LT(start, heard.frames()) << "nothing was heard";
    const std::size_t own_start = first_sound(rendered);
    const std::size_t length = std::min<std::size_t>(seconds(3.0), heard.frames() - start);
    ASSERT_GT(length, seconds(2.0));
    EXPECT_GT(rms(heard, start, start + length), kAudible);
    std::size_t differ = 0, first_difference = length;
    for (std::size_t f = 0; f < 2 * length; ++f)
        if (heard.stereo[2 * start + f] != rendered.stereo[2 * own_start + f]) {
            ++differ;
            first_difference = std::min(first_difference, f / 2);
        }
    EXPECT_EQ(differ, 0u) << "from frame " << first_difference << " of " << length;
}

INSTANTIATE_TEST_SUITE_P(Songs, LauncherPlays,
                         testing::Values(SongCase{"LaunchersOwnSong", "ch.dat", false},
                                         SongCase{"TwoPartsFromAbc2midi", "two_parts.mid", true},
                                         SongCase{"DrumsFromAbc2midi", "drums.mid", true},
                                         SongCase{"TempoChangeFromAbc2midi", "tempo_change.mid", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a program that ends without quitsound ---------------------------------------------------

TEST(KilledProgram, LeavesNoVoiceKeyedOn) {
    using namespace zelvane::audio::test;
    // one organ note held for a minute: it sounds until something keys it off
    const Bytes held = smf(0, 96, {track({ev(0, {0xC0, 19}), ev(0, {0x90, 60, 110}), ev(96 * 120, {0x80, 60, 0})})});
    const fs::path scratch = fs::temp_directory_path() / ("zelvane-held-" + std::to_string(getpid()) + ".mid");
    {
        std::FILE* f = std::fopen(scratch.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(held.data(), 1, held.size(), f);
        std::fclose(f);
    }
    RunDir dir({{"xm.dat", scratch}});
    Recorded recorded(dir.path(), {"modtour", "-wmz"});
    ASSERT_TRUE(recorded.run({"idle", "sleep 1000"}));
    const std::size_t killed = recorded.now();
    kill(recorded.session().pid(), SIGKILL);
    ASSERT_TRUE(recorded.run({"exit", "sleep 3500"}));
    const std::size_t end = recorded.now();
    const Pcm pcm = recorded.finish();
    fs::remove(scratch);

    const std::size_t at = recorded.frame(killed);
    EXPECT_GT(rms(pcm, at - seconds(0.8), at), kAudible);
    // the organ's release rings for two seconds or so, then the chip rests
    EXPECT_EQ(rms(pcm, at + seconds(3.0), recorded.frame(end)), 0.0) << "the note sounds on";
}

// --- the lessons' songs and their clicks -----------------------------------------------------

struct LessonCase {
    const char* name;
    const char* program;
    const char* song;
};

void PrintTo(const LessonCase& c, std::ostream* os) {
    *os << c.name;
}

class LessonSound : public testing::TestWithParam<LessonCase> {};

// What the recording holds beyond the song is the sample channel's: the advance clicks.
TEST_P(LessonSound, IsItsSongWithTheClickAfterEachAdvance) {
    const LessonCase& c = GetParam();
    RunDir dir;
    Recorded recorded(dir.path(), {c.program, "-wmz"});
    ASSERT_TRUE(recorded.run({"idle", "sleep 800"}));
    std::vector<std::size_t> advances;
    for (int i = 0; i < 3; ++i) {
        advances.push_back(recorded.now());
        ASSERT_TRUE(recorded.run({"click 100 300", "idle", "sleep 500"}));
    }
    const std::size_t end_mark = recorded.now();
    const Pcm heard = recorded.finish();
    for (std::size_t& advance : advances)
        advance = recorded.frame(advance);
    const std::size_t end = recorded.frame(end_mark);
    const Pcm song =
        song2wav(fs::path(ZELVANE_RUN_DIR) / c.song, dir.path() / "song.wav", double(heard.frames()) / kRate + 1.0);

    const std::size_t start = first_sound(heard), own_start = first_sound(song);
    ASSERT_LT(start, advances.front());
    auto extra = [&](std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t f = 2 * from; f < 2 * to; ++f) {
            const double d = double(heard.stereo[f]) - song.stereo[f - 2 * start + 2 * own_start];
            sum += d * d;
        }
        return to > from ? std::sqrt(sum / double(2 * (to - from))) : 0.0;
    };
    EXPECT_GT(rms(heard, start, advances.front()), kAudible);
    EXPECT_EQ(extra(start, advances.front()), 0.0) << "something beside the song before the first advance";
    for (std::size_t i = 0; i < advances.size(); ++i) {
        const std::size_t until = i + 1 < advances.size() ? advances[i + 1] : end;
        EXPECT_GT(extra(advances[i], until), kAudible) << "no click after advance " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Lessons, LessonSound,
                         testing::Values(LessonCase{"Demonstration", "modtour", "xm.dat"},
                                         LessonCase{"Exercise", "handson", "at.dat"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
