// The sound effects as the sound-effect program finds them in the run directory, measured by sox
// and by our own reading of the samples.
#include "sounds/effects.h"

#include "wav_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string run_dir_file(const char* name) {
    return std::string(ZELVANE_RUN_DIR) + "/" + name;
}

std::string sox_info(const std::string& option, const std::string& path) {
    std::string out;
    FILE* pipe = popen(("sox --i " + option + " " + path + " 2>&1").c_str(), "r");
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << out;
    return out;
}

struct Effect {
    const char* file;
    double shortest_s, longest_s;
};

class SoundEffect : public testing::TestWithParam<Effect> {};

TEST_P(SoundEffect, SoxReadsItAsWaveOfTheStatedLength) {
    const std::string path = run_dir_file(GetParam().file);
    EXPECT_EQ(sox_info("-t", path), "wav\n");
    EXPECT_EQ(sox_info("-e", path), "Signed Integer PCM\n");
    const double seconds = std::stod(sox_info("-D", path));
    EXPECT_GE(seconds, GetParam().shortest_s);
    EXPECT_LE(seconds, GetParam().longest_s);
}

// Soft: well below full scale, and it begins and ends in silence, so no crack at either end.
TEST_P(SoundEffect, StaysSoftAndStartsAndEndsInSilence) {
    const wav::Sound sound = wav::read(run_dir_file(GetParam().file));
    ASSERT_EQ(sound.error, "");
    ASSERT_GT(sound.samples.size(), 100u);
    double peak = 0;
    for (double s : sound.samples)
        peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.1) << "audible";
    EXPECT_LT(peak, 0.7);
    EXPECT_LT(std::abs(sound.samples.front()), 0.01);
    EXPECT_LT(std::abs(sound.samples.back()), 0.001);
}

INSTANTIATE_TEST_SUITE_P(Files, SoundEffect,
                         testing::Values(Effect{"kyrl.dat", 0.02, 0.149}, Effect{"water.dat", 0.55, 0.65}),
                         [](const auto& info) { return std::string(info.param.file).substr(0, 4); });

// A drop rings like a bubble whose pitch rises: more zero crossings a little after it starts.
TEST(WaterDrop, PitchRisesAsTheDropRings) {
    const auto drop = zelvane::sounds::water_drop();
    auto crossings = [&](double from_s, double to_s) {
        int count = 0;
        for (auto i = std::size_t(from_s * zelvane::sounds::effect_rate) + 1;
             i < std::size_t(to_s * zelvane::sounds::effect_rate); ++i)
            count += (drop[i - 1] < 0) != (drop[i] < 0);
        return count;
    };
    EXPECT_GT(crossings(0.030, 0.040), crossings(0.002, 0.012) * 3 / 2);
}

} // namespace
