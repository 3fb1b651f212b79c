// The independent reference: Debian's ffmpeg decodes the same file to palette indices and an
// 8-bit palette per frame (raw pal8 frames are 64000 indices and 256 four-byte B, G, R, A entries).
#pragma once
#include "zelvane/test/fli_writer.h"
#include "zelvane/fli_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace flitest {

struct ReferenceFrame {
    Bytes pixels;                        // 64000 colour indices
    std::array<std::uint8_t, 768> rgb{}; // 8-bit red, green, blue per register
};

inline std::string write_temp(const Bytes& bytes, const std::string& name) {
    const std::string path = ::testing::TempDir() + "fli_" + std::to_string(getpid()) + "_" + name + ".fli";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Every frame ffmpeg decodes from the file, in order (the ring frame included); empty when
// ffmpeg refuses the file.
inline std::vector<ReferenceFrame> ffmpeg_decode(const Bytes& file, const std::string& name) {
    const std::string ffmpeg = ZELVANE_FFMPEG;
    EXPECT_FALSE(ffmpeg.empty()) << "ffmpeg was not found when the tests were configured (Debian package ffmpeg)";
    if (ffmpeg.empty()) return {};
    const std::string path = write_temp(file, name);
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> args{ffmpeg,     "-v",       "error", "-i",        path,          "-f",
                                  "rawvideo", "-pix_fmt", "pal8",  "-fps_mode", "passthrough", "-"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    Bytes raw;
    std::array<std::uint8_t, 65536> block;
    for (ssize_t got; spawned == 0 && (got = read(out[0], block.data(), block.size())) > 0;) {
        raw.insert(raw.end(), block.begin(), block.begin() + got);
    }
    close(out[0]);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    std::remove(path.c_str());
    EXPECT_EQ(spawned, 0) << "cannot start " << ffmpeg;

    constexpr std::size_t stride = 64000 + 1024;
    std::vector<ReferenceFrame> frames;
    for (std::size_t at = 0; at + stride <= raw.size(); at += stride) {
        ReferenceFrame f;
        f.pixels.assign(raw.begin() + at, raw.begin() + at + 64000);
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t* entry = raw.data() + at + 64000 + i * 4;
            f.rgb[i * 3 + 0] = entry[2];
            f.rgb[i * 3 + 1] = entry[1];
            f.rgb[i * 3 + 2] = entry[0];
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

// A 6-bit DAC component as ffmpeg widens it to eight bits.
inline std::uint8_t widen(std::uint8_t six) {
    return static_cast<std::uint8_t>(six << 2 | six >> 4);
}

// Our picture against ffmpeg's frame: the first differing pixel or colour register, if any.
inline ::testing::AssertionResult same_as_reference(const zelvane::fli::Picture& ours, const ReferenceFrame& ref) {
    for (int i = 0; i < zelvane::fli::kPixels; ++i) {
        if (ours.pixels[i] != ref.pixels[i]) {
            return ::testing::AssertionFailure() << "pixel (" << i % 320 << ", " << i / 320 << ") is "
                                                 << int(ours.pixels[i]) << ", ffmpeg has " << int(ref.pixels[i]);
        }
    }
    for (int i = 0; i < 768; ++i) {
        if (widen(ours.dac[i]) != ref.rgb[i]) {
            return ::testing::AssertionFailure() << "colour register " << i / 3 << " component " << i % 3 << " is "
                                                 << int(ours.dac[i]) << " (6-bit), ffmpeg has " << int(ref.rgb[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace flitest
