// The time per frame of our FLI decoder against ffmpeg's, each taken as the slope between the
// lesson's animation (or a synthetic one) and the same frames played N times over in one file:
// ffmpeg's start-up and our per-file work cancel out, what is left is the decoding of a frame.
// ffmpeg decodes to raw palette indices (wall time of the run, best of three); ours decodes in
// process.  Prints, asserts nothing.
#include "zelvane/test/bench_line.h"
#include "synthetic_fli.h"
#include "zelvane/fli_decoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One ffmpeg decode of the file to /dev/null: its wall time in seconds, or a negative value.
double ffmpeg_seconds(const std::string& path) {
    std::vector<std::string> args{ZELVANE_FFMPEG, "-v",       "error",    "-nostdin", "-i", path,
                                  "-f",           "rawvideo", "-pix_fmt", "pal8",     "-y", "/dev/null"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double took = seconds_since(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

// The file with its counted frames played `times` over, then its ring frame: a valid
// animation of times x the frames, since every round starts with the file's first picture.
std::vector<std::uint8_t> repeated(const std::vector<std::uint8_t>& file, const zelvane::fli::Animation& animation,
                                   int times) {
    const auto frames = animation.frames();
    const std::size_t counted = animation.has_ring() ? frames.size() - 1 : frames.size();
    auto frame_bytes = [&](std::size_t i) {
        const std::uint8_t* begin = frames[i].chunks.data() - zelvane::fli::kFrameHeaderBytes;
        return std::vector<std::uint8_t>(begin, frames[i].chunks.data() + frames[i].chunks.size());
    };
    std::vector<std::uint8_t> out(file.begin(), file.begin() + zelvane::fli::kFileHeaderBytes);
    for (int t = 0; t < times; ++t)
        for (std::size_t i = 0; i < counted; ++i) {
            const auto f = frame_bytes(i);
            out.insert(out.end(), f.begin(), f.end());
        }
    if (animation.has_ring()) {
        const auto f = frame_bytes(frames.size() - 1);
        out.insert(out.end(), f.begin(), f.end());
    }
    const auto size = static_cast<std::uint32_t>(out.size());
    const auto count = static_cast<std::uint32_t>(counted * times);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(size >> (8 * i));
    out[6] = static_cast<std::uint8_t>(count);
    out[7] = static_cast<std::uint8_t>(count >> 8);
    return out;
}

// Our decoder over every frame of the file, whole passes until half a second has gone by:
// seconds per pass.
double ours_seconds_per_pass(const std::vector<std::uint8_t>& bytes, unsigned& checksum) {
    using namespace zelvane::fli;
    Animation animation;
    if (Animation::open(bytes, animation) != Error::None) return -1;
    auto picture = std::make_unique<Picture>();
    std::size_t passes = 0;
    const auto start = Clock::now();
    double took = 0;
    do {
        *picture = Picture{};
        for (const Frame& f : animation.frames()) {
            if (decode_frame(f.chunks, f.chunk_count, *picture) != Error::None) return -1;
            checksum += picture->pixels[passes % kPixels];
        }
        ++passes;
        took = seconds_since(start);
    } while (took < 0.5);
    return took / static_cast<double>(passes);
}

std::string write_temp(const std::vector<std::uint8_t>& bytes, const char* name) {
    const std::string path = "/tmp/fli_bench_" + std::to_string(getpid()) + "_" + name + ".fli";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

double best_ffmpeg_seconds(const std::string& path) {
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        const double s = ffmpeg_seconds(path);
        if (s > 0 && (best < 0 || s < best)) best = s;
    }
    return best;
}

} // namespace

int main() {
    using namespace zelvane::fli;
    constexpr int kTimes = 8;
    std::string path = std::string(ZELVANE_RUN_DIR) + "/3d.FLI";
    std::vector<std::uint8_t> bytes;
    bool synthetic = false;
    if (std::ifstream in{path, std::ios::binary}) {
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        synthetic = true;
        bytes = synthetic_fli(100);
    }
    Animation animation;
    if (Error e = Animation::open(bytes, animation); e != Error::None) {
        std::printf("fli_bench: %s: %s\n", path.c_str(), describe(e));
        return 1;
    }
    const std::vector<std::uint8_t> many = repeated(bytes, animation, kTimes);
    Animation many_animation;
    if (Animation::open(many, many_animation) != Error::None) {
        std::printf("fli_bench: the repeated file does not open\n");
        return 1;
    }
    const double extra_frames =
        static_cast<double>(many_animation.frames().size()) - static_cast<double>(animation.frames().size());
    std::printf("file      %s (%s, %zu frames with the ring frame; %dx: %zu frames)\n", path.c_str(),
                synthetic ? "synthetic" : "the lesson's", animation.frames().size(), kTimes,
                many_animation.frames().size());

    unsigned checksum = 0;
    const double ours_1 = ours_seconds_per_pass(bytes, checksum);
    const double ours_n = ours_seconds_per_pass(many, checksum);
    if (ours_1 < 0 || ours_n < 0) {
        std::printf("fli_bench: a frame does not decode\n");
        return 1;
    }
    const double ours_frame_us = (ours_n - ours_1) / extra_frames * 1e6;
    std::printf("ours      %.2f us a frame (%.3f ms for 1x, %.3f ms for %dx; checksum %u)\n", ours_frame_us,
                ours_1 * 1e3, ours_n * 1e3, kTimes, checksum);

    const std::string one_path = write_temp(bytes, "1x");
    const std::string many_path = write_temp(many, "nx");
    const double ffmpeg_1 = best_ffmpeg_seconds(one_path);
    const double ffmpeg_n = best_ffmpeg_seconds(many_path);
    std::remove(one_path.c_str());
    std::remove(many_path.c_str());
    if (ffmpeg_1 < 0 || ffmpeg_n < 0) {
        std::printf("ffmpeg    did not run (%s)\n", ZELVANE_FFMPEG[0] ? ZELVANE_FFMPEG : "not found");
        return 0;
    }
    const double ffmpeg_frame_us = (ffmpeg_n - ffmpeg_1) / extra_frames * 1e6;
    std::printf("ffmpeg    %.2f us a frame (%.3f s for 1x, %.3f s for %dx, start-up included in both)\n",
                ffmpeg_frame_us, ffmpeg_1, ffmpeg_n, kTimes);
    if (ffmpeg_frame_us <= 0 || ours_frame_us <= 0) {
        std::printf("fli_bench: a slope is not positive; the machine is too busy to tell\n");
        return 0;
    }
    std::printf("ratio     ours takes %.3f of ffmpeg's time a frame\n", ours_frame_us / ffmpeg_frame_us);
    zelvane::test::bench_line("fli_decode_frame", ours_frame_us, "us", ffmpeg_frame_us, "us",
                              "ffmpeg's flic decoder, slope over 1x and " + std::to_string(kTimes) + "x the frames");
    return 0;
}
