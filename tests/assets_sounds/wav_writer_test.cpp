#include "sounds/wav_writer.h"

#include "wav_reader.h"

#include "zelvane/test/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(WavWriter, WritesMonoSixteenBitPcmThatReadsBackClipped) {
    const float samples[] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -3.0f};
    const auto bytes = zelvane::sounds::write_wav(samples, 8000);
    EXPECT_EQ(bytes.size(), 44u + 2 * std::size(samples));

    const auto path = zelvane::test::scratch_path("writer.wav");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const wav::Sound sound = wav::read(path.string());
    ASSERT_EQ(sound.error, "");
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.rate, 8000);
    EXPECT_EQ(sound.bits, 16);
    const std::vector<double> want{
        0.0, 16384 / 32768.0, -16384 / 32768.0, 32767 / 32768.0, -32767 / 32768.0, 32767 / 32768.0, -32767 / 32768.0};
    EXPECT_EQ(sound.samples, want);
}

} // namespace
