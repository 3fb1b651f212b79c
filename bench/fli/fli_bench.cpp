// Frames per second of our FLI decoder (in process, over every frame of the file, ring frame
// included) against ffmpeg's (the whole decode to raw palette indices, wall time of the run).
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
    std::vector<std::string> args{ZELVANE_FFMPEG, "-v", "error", "-nostdin", "-i", path, "-f", "rawvideo",
                                  "-pix_fmt", "pal8", "-y", "/dev/null"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double took = seconds_since(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

} // namespace

int main() {
    using namespace zelvane::fli;
    std::string path = std::string(ZELVANE_RUN_DIR) + "/3d.FLI";
    std::vector<std::uint8_t> bytes;
    bool synthetic = false;
    if (std::ifstream in{path, std::ios::binary}) {
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    } else {
        synthetic = true;
        bytes = synthetic_fli(100);
        path = "/tmp/fli_bench_" + std::to_string(getpid()) + ".fli";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
    }
    Animation animation;
    if (Error e = Animation::open(bytes, animation); e != Error::None) {
        std::printf("fli_bench: %s: %s\n", path.c_str(), describe(e));
        return 1;
    }
    const auto frames = animation.frames();
    std::printf("file      %s (%s, %zu frames with the ring frame, %zu bytes)\n", path.c_str(),
                synthetic ? "synthetic" : "the lesson's", frames.size(), bytes.size());

    // ours: whole passes over the file until a second has gone by
    auto picture = std::make_unique<Picture>();
    std::size_t decoded = 0;
    unsigned checksum = 0;
    const auto start = Clock::now();
    double ours_s = 0;
    do {
        *picture = Picture{};
        for (const Frame& f : frames) {
            if (decode_frame(f.chunks, f.chunk_count, *picture) != Error::None) {
                std::printf("fli_bench: frame %zu does not decode\n", decoded % frames.size());
                return 1;
            }
            checksum += picture->pixels[decoded % kPixels];
            ++decoded;
        }
        ours_s = seconds_since(start);
    } while (ours_s < 1.0);
    const double ours_fps = static_cast<double>(decoded) / ours_s;

    // ffmpeg: the best of three runs, start-up included as a user of the tool sees it
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        const double s = ffmpeg_seconds(path);
        if (s > 0 && (best < 0 || s < best)) best = s;
    }
    if (synthetic) std::remove(path.c_str());
    std::printf("ours      %.0f frames/s (checksum %u)\n", ours_fps, checksum);
    if (best < 0) {
        std::printf("ffmpeg    did not run (%s)\n", ZELVANE_FFMPEG[0] ? ZELVANE_FFMPEG : "not found");
        return 0;
    }
    const double ffmpeg_fps = static_cast<double>(frames.size()) / best;
    std::printf("ffmpeg    %.0f frames/s (%.3f s for the file)\n", ffmpeg_fps, best);
    std::printf("ratio     %.1fx ffmpeg (goal: at least 3x)\n", ours_fps / ffmpeg_fps);
    std::printf("BENCH fli_decode %.0f frames/s %.0f frames/s %.2f ffmpeg's flic decoder, whole run\n", ours_fps,
                ffmpeg_fps, ours_fps / ffmpeg_fps);
    return 0;
}
