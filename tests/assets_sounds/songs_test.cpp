// The songs as the courseware finds them in its run directory, read by readers of our own written
// from the formats' layouts and played by an independent player (timidity).
#include "songs/songs.h"

#include "cmf_reader.h"
#include "smf_reader.h"
#include "wav_reader.h"

#include "zelvane/test/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

namespace {

// A file that cannot be opened gives an empty vector, which smf::read then reports as a missing
// header.
std::vector<std::uint8_t> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string run_dir_file(const char* name) {
    return std::string(ZELVANE_RUN_DIR) + "/" + name;
}

// Runs a command and returns what it wrote to standard output and error, and its status.
std::pair<std::string, int> run(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {"", -1};
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    // pclose waits for the command and returns its wait status, not the plain exit code, so
    // callers only compare it with 0.
    return {out, pclose(pipe)};
}

class EverySong : public testing::TestWithParam<const char*> {};

TEST_P(EverySong, FitsTheSongBufferAndSaysItsFormat) {
    const auto bytes = slurp(run_dir_file(GetParam()));
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_LT(bytes.size(), 60000u);
    const std::string magic(bytes.begin(), bytes.begin() + 4);
    EXPECT_TRUE(magic == "MThd" || magic == "CTMF") << magic;
}

// Test names may not contain a dot, so ch.dat becomes ch; the first two letters have to differ
// between files.
INSTANTIATE_TEST_SUITE_P(Files, EverySong, testing::Values("ch.dat", "xm.dat", "at.dat"),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

class MidiSong : public testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        bytes = slurp(run_dir_file(GetParam()));
        file = smf::read(bytes);
        // A fatal failure in SetUp keeps the test body from running, so the tests may rely on a
        // fully read file.
        ASSERT_EQ(file.error, "");
    }
    std::vector<std::uint8_t> bytes;
    smf::File file;
};

TEST_P(MidiSong, IsFormatOneWithTempoMelodyAccompanimentBassAndPercussionTracks) {
    EXPECT_EQ(file.format, 1);
    ASSERT_GE(file.tracks.size(), 5u);
    for (const smf::Event& e : file.tracks[0].events)
        EXPECT_EQ(e.status, 0xFF) << "the first track is the tempo track";
    EXPECT_FALSE(smf::tempo_map(file).empty());
    int pitched = 0;
    bool percussion = false;
    for (std::size_t t = 1; t < file.tracks.size(); ++t) {
        // Stays -1 for a track with meta events only, which then counts neither as percussion nor
        // as pitched.
        int channel = -1;
        for (const smf::Event& e : file.tracks[t].events) {
            if (e.status == 0xFF) continue;
            if (channel >= 0) {
                EXPECT_EQ(e.status & 0x0F, channel) << "one channel a track";
            }
            channel = e.status & 0x0F;
        }
        // Channels count from 0 in the status byte, so 9 is the one called channel 10.
        if (channel == 9)
            percussion = true;
        else if (channel >= 0)
            ++pitched;
    }
    EXPECT_TRUE(percussion) << "percussion on channel 10";
    EXPECT_GE(pitched, 3) << "melody, accompaniment and bass";
}

// It loops well when every track ends on the same bar line and no key is left sounding there.
TEST_P(MidiSong, EndsOnABarLineWithEveryKeyReleased) {
    // The time signature holds the denominator as a power of two: three-four at a division of 120
    // gives 120 * 4 * 3 >> 2 = 360 ticks. The last signature in the track counts.
    std::uint32_t bar = 0;
    for (const smf::Event& e : file.tracks[0].events)
        if (e.meta_type == 0x58) bar = file.division * 4 * e.data[0] >> e.data[1];
    ASSERT_GT(bar, 0u) << "a time signature";
    const std::uint32_t end = smf::end_tick(file);
    EXPECT_EQ(end % bar, 0u);
    for (const smf::Track& t : file.tracks) {
        // The reader accepts no track without its end event, so back() has something to return.
        EXPECT_EQ(t.events.back().tick, end);
        // Strikes less releases for each key; a release without a strike leaves -1 and fails as
        // well.
        std::map<int, int> sounding;
        for (const smf::Event& e : t.events) {
            const int kind = e.status & 0xF0;
            if (kind == 0x90 && e.data[1] > 0) ++sounding[e.data[0]];
            if (kind == 0x80 || (kind == 0x90 && e.data[1] == 0)) --sounding[e.data[0]];
        }
        for (const auto& [key, count] : sounding)
            EXPECT_EQ(count, 0) << "key " << key;
    }
}

// The independent player renders the song without complaint, hears the same instruments play the
// same number of notes from the same moments, and ends where the events and tempo map say.
TEST_P(MidiSong, TimidityPlaysItAsWeReadIt) {
    const auto dir = zelvane::test::scratch_path(std::string("song-") + GetParam());
    std::filesystem::create_directories(dir);
    const auto mid = dir / "song.mid";
    std::filesystem::copy_file(run_dir_file(GetParam()), mid, std::filesystem::copy_options::overwrite_existing);

    const auto [listing, listing_status] = run("timidity -Ol -o - " + mid.string());
    ASSERT_EQ(listing_status, 0) << listing;
    // what we read: per program (or drum key) the number of notes and when the first one sounds
    std::map<std::string, std::pair<int, double>> ours;
    for (const smf::Track& t : file.tracks) {
        int program = 0;
        for (const smf::Event& e : t.events) {
            if ((e.status & 0xF0) == 0xC0) program = e.data[0];
            if ((e.status & 0xF0) != 0x90 || e.data[1] == 0) continue;
            // Spelled as in timidity's listing, since the two maps are matched by this text.
            const std::string name = (e.status & 0x0F) == 9 ? "Drumset 0 " + std::to_string(e.data[0])
                                                            : "Tonebank 0 " + std::to_string(program);
            // An entry already there keeps its time, so the start is that of the first note met,
            // while the count goes up with every note.
            auto [it, fresh] = ours.try_emplace(name, 0, smf::seconds(file, e.tick));
            ++it->second.first;
        }
    }
    std::map<std::string, std::pair<int, double>> theirs;
    // Captures the name, minutes, seconds and count: Tonebank 0 73 (start at 1:05, 40 times note
    // on) becomes 65 s and 40 notes.
    const std::regex line(R"(((?:Tonebank|Drumset) \d+ \d+) \(start at (\d+):(\d+), (\d+) times note on\))");
    for (auto it = std::sregex_iterator(listing.begin(), listing.end(), line); it != std::sregex_iterator(); ++it)
        theirs[(*it)[1]] = {std::stoi((*it)[4]), std::stoi((*it)[2]) * 60.0 + std::stoi((*it)[3])};
    ASSERT_EQ(theirs.size(), ours.size()) << listing;
    for (const auto& [name, seen] : ours) {
        SCOPED_TRACE(name);
        // Stops before theirs[name], which would add an empty entry for a missing name.
        ASSERT_TRUE(theirs.count(name));
        EXPECT_EQ(theirs[name].first, seen.first);
        EXPECT_NEAR(theirs[name].second, seen.second, 0.51) << "timidity shows whole seconds";
    }

    const auto wave_path = dir / "song.wav";
    // Leading silence is kept so that times in the rendering line up with the ticks of the song.
    const auto [log, status] = run("timidity --preserve-silence -Ow -o " + wave_path.string() + " " + mid.string());
    ASSERT_EQ(status, 0) << log;
    // Without its first letter, rror matches both Error and error.
    for (const char* complaint : {"Warning", "rror", "No instrument", "not found"})
        EXPECT_EQ(log.find(complaint), std::string::npos) << log;
    EXPECT_NE(log.find("Notes lost totally: 0"), std::string::npos) << log;

    const wav::Sound sound = wav::read(wave_path.string());
    ASSERT_EQ(sound.error, "");
    const double length = smf::seconds(file, smf::end_tick(file));
    // The rendering goes on while the last notes' releases die away, so it is somewhat longer;
    // where the sound falls away is where our events end.
    EXPECT_GE(sound.seconds(), length);
    EXPECT_LE(sound.seconds(), length + 6.0);
    // A fiftieth of a second over all channels: at 44100 Hz in stereo 882 * 2 = 1764 samples.
    // Level i thus covers the time from i / 50 s.
    const std::size_t window = std::size_t(sound.rate / 50) * sound.channels;
    std::vector<double> levels;
    for (std::size_t at = 0; at + window <= sound.samples.size(); at += window) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i)
            sum += sound.samples[i] * sound.samples[i];
        levels.push_back(std::sqrt(sum / window));
    }
    // nth_element reorders its input, and levels must stay in order of time for the search below.
    std::vector<double> sorted = levels;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    // The threshold follows the song's own loudness; a median is hardly moved by a few loud
    // strikes or a short quiet tail.
    std::size_t last_loud = 0;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i] > 0.1 * median) last_loud = i;
    // The end of the last loud window, not its start: window 499 gives 10 s.
    const double falls_away = (last_loud + 1) / 50.0;
    EXPECT_GT(falls_away, length - 0.25);
    EXPECT_LT(falls_away, length + 1.0);
}

INSTANTIATE_TEST_SUITE_P(Files, MidiSong, testing::Values("ch.dat", "at.dat"),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

// A plain test over both files, because one song with a steady tempo is fine as long as the other
// changes. The map is keyed by tick, so more than one entry means tempo events on different ticks.
TEST(MidiSongs, AtLeastOneChangesTempo) {
    bool changes = false;
    for (const char* name : {"ch.dat", "at.dat"}) {
        const auto bytes = slurp(run_dir_file(name));
        changes |= smf::tempo_map(smf::read(bytes)).size() > 1;
    }
    EXPECT_TRUE(changes);
}

class FmSong : public testing::Test {
  protected:
    void SetUp() override {
        bytes = slurp(run_dir_file("xm.dat"));
        file = cmf::read(bytes);
        ASSERT_EQ(file.error, "");
    }
    std::vector<std::uint8_t> bytes;
    cmf::File file;
};

TEST_F(FmSong, HeaderTablesDescribeTheFile) {
    EXPECT_EQ(file.version, 0x0101);
    EXPECT_EQ(file.ticks_per_second, 96);
    EXPECT_EQ(file.ticks_per_quarter, 72) << "80 quarters a minute at 96 ticks a second";
    EXPECT_EQ(file.basic_tempo, 80);
    EXPECT_EQ(file.title, "Quiet Study");
    EXPECT_EQ(file.composer, "Zelvane");
    EXPECT_EQ(file.remarks_offset, 0);
    EXPECT_GE(file.title_offset, 40);
    EXPECT_GE(file.instrument_offset, 40);
    // The music follows straight after the instrument table of 16-byte records.
    EXPECT_EQ(file.music_offset, file.instrument_offset + 16 * file.instrument_count);
    // Must match exactly: a channel marked but unused fails as much as one used but not marked.
    // Statuses from 0xF0 carry no channel and are left out.
    std::array<std::uint8_t, 16> used{};
    for (const cmf::Event& e : file.events)
        if (e.status < 0xF0) used[e.status & 0x0F] = 1;
    EXPECT_EQ(file.channel_in_use, used);
}

TEST_F(FmSong, InstrumentRecordsAreOurDesigns) {
    const auto designs = zelvane::songs::quiet_study_instruments();
    ASSERT_EQ(file.instrument_count, designs.size());
    for (std::size_t i = 0; i < designs.size(); ++i) {
        SCOPED_TRACE(designs[i].name);
        const cmf::Instrument& got = file.instruments[i];
        for (const auto& [op, want] :
             {std::pair{got.modulator, designs[i].modulator}, std::pair{got.carrier, designs[i].carrier}}) {
            EXPECT_EQ(op.tremolo, want.tremolo);
            EXPECT_EQ(op.vibrato, want.vibrato);
            EXPECT_EQ(op.sustaining, want.sustaining);
            EXPECT_EQ(op.key_scale_rate, want.key_scale_rate);
            EXPECT_EQ(op.multiple, want.multiple);
            EXPECT_EQ(op.key_scale_level, want.key_scale_level);
            EXPECT_EQ(op.level, want.level);
            EXPECT_EQ(op.attack, want.attack);
            EXPECT_EQ(op.decay, want.decay);
            EXPECT_EQ(op.sustain, want.sustain);
            EXPECT_EQ(op.release, want.release);
            EXPECT_EQ(op.wave, want.wave);
        }
        EXPECT_EQ(got.feedback, designs[i].feedback);
        EXPECT_EQ(got.additive, designs[i].additive);
        EXPECT_EQ(got.padding, (std::array<std::uint8_t, 5>{}));
    }
}

TEST_F(FmSong, MusicBlockPlaysOnNineVoicesAndEndsOnItsLastBar) {
    ASSERT_TRUE(file.ended);
    std::map<int, int> sounding; // channel << 8 | key
    // Notes sounding now over all channels, and the highest that number gets. Events are taken in
    // file order, so with nine voices busy a release has to come before a strike on the same tick,
    // or the count reaches ten.
    int at_once = 0, most = 0;
    for (const cmf::Event& e : file.events) {
        const int kind = e.status & 0xF0;
        if (kind == 0xC0) {
            EXPECT_LT(e.data[0], file.instrument_count) << "a program names an instrument";
        }
        // The comma joins both updates under the one if. Key 60 on channel 2 is counted under 2 *
        // 256 + 60 = 572.
        if (kind == 0x90 && e.data[1] > 0)
            ++sounding[(e.status & 15) << 8 | e.data[0]], most = std::max(most, ++at_once);
        if (kind == 0x80 || (kind == 0x90 && e.data[1] == 0)) --sounding[(e.status & 15) << 8 | e.data[0]], --at_once;
        // Holds for the closing 0xFF too, whose low four bits are 15.
        EXPECT_NE(e.status & 0x0F, 9) << "no percussion channel in a melody-mode song";
    }
    for (const auto& [key, count] : sounding)
        EXPECT_EQ(count, 0) << "still sounding at the end: " << key;
    EXPECT_LE(most, 9);
    // eighteen bars of four quarters at 72 clock ticks each
    EXPECT_EQ(file.events.back().clock, 18u * 4 * 72);
    // The end event is the last one in the list, so the clock above is where the song ends,
    // closing rests included.
    EXPECT_EQ(file.events.back().status, 0xFF);
}

} // namespace
