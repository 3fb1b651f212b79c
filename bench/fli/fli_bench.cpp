// The time per frame of our FLI decoder beside libavcodec's flic decoder, both called in this
// process on the same frames of the lesson's animation (or of a synthetic one): whole passes over
// the frames, the ring frame included, until half a second has gone by, best of five.  Before
// timing, one pass of each checks that they paint the same pictures.  Prints, asserts nothing.
#include "zelvane/test/bench_line.h"
#include "libav_flic.h"
#include "synthetic_fli.h"
#include "zelvane/fli_decoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace zelvane::fli;

constexpr int kTries = 5;

// Seconds a pass of `pass` takes: whole passes until half a second has gone by, the best of
// kTries such runs (a busy machine only ever adds time); negative when a pass fails.
template <class Pass> double best_seconds_per_pass(Pass pass) {
    double best = -1;
    for (int t = 0; t < kTries; ++t) {
        std::size_t passes = 0;
        const auto start = Clock::now();
        double took = 0;
        do {
            if (!pass(passes)) return -1;
            ++passes;
            took = std::chrono::duration<double>(Clock::now() - start).count();
        } while (took < 0.5);
        const double each = took / static_cast<double>(passes);
        if (best < 0 || each < best) best = each;
    }
    return best;
}

// Each frame whole, its 16-byte header included, as a packet of libavcodec's.
std::vector<std::span<const std::uint8_t>> frame_packets(const Animation& animation) {
    std::vector<std::span<const std::uint8_t>> out;
    for (const Frame& f : animation.frames())
        out.emplace_back(f.chunks.data() - kFrameHeaderBytes, f.chunks.size() + kFrameHeaderBytes);
    return out;
}

// The frames after which the two decoders' pictures differ, over one pass of each.
int differing_frames(const Animation& animation, LibavFlic& theirs) {
    auto ours = std::make_unique<Picture>();
    int differ = 0;
    for (std::size_t i = 0; i < animation.frames().size(); ++i) {
        const Frame& f = animation.frames()[i];
        if (decode_frame(f.chunks, f.chunk_count, *ours) != Error::None || !theirs.decode(i)) return -1;
        for (int y = 0; y < kHeight; ++y)
            if (std::memcmp(ours->pixels.data() + y * kWidth, theirs.pixels() + y * theirs.stride(), kWidth) != 0) {
                ++differ;
                break;
            }
    }
    return differ;
}

} // namespace

int main() {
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
    const auto frames = animation.frames();
    std::printf("file      %s (%s, %zu frames with the ring frame)\n", path.c_str(),
                synthetic ? "synthetic" : "the lesson's", frames.size());

    const char* why = "";
    LibavFlic theirs(std::span<const std::uint8_t>(bytes).first(kFileHeaderBytes), kWidth, kHeight, &why);
    if (!theirs.ready() || !theirs.load(frame_packets(animation))) {
        std::printf("fli_bench: %s\n", theirs.ready() ? "out of memory" : why);
        return 1;
    }
    const int differ = differing_frames(animation, theirs);
    if (differ < 0) {
        std::printf("fli_bench: a frame does not decode\n");
        return 1;
    }
    std::printf("pictures  %d of %zu frames differ between the two decoders\n", differ, frames.size());

    auto picture = std::make_unique<Picture>();
    unsigned checksum = 0;
    // every pass starts with the first frame, a whole picture, so neither needs a fresh start
    const double ours = best_seconds_per_pass([&](std::size_t pass) {
        for (const Frame& f : frames)
            if (decode_frame(f.chunks, f.chunk_count, *picture) != Error::None) return false;
        checksum += picture->pixels[pass % kPixels];
        return true;
    });
    const double libav = best_seconds_per_pass([&](std::size_t pass) {
        for (std::size_t i = 0; i < theirs.frames(); ++i)
            if (!theirs.decode(i)) return false;
        checksum += theirs.pixels()[pass % kPixels];
        return true;
    });
    if (ours < 0 || libav < 0) {
        std::printf("fli_bench: a frame does not decode\n");
        return 1;
    }
    const double count = static_cast<double>(frames.size());
    const double ours_us = ours / count * 1e6, libav_us = libav / count * 1e6;
    std::printf("ours      %.2f us a frame (%.3f ms a pass; checksum %u)\n", ours_us, ours * 1e3, checksum);
    std::printf("libav     %.2f us a frame (%.3f ms a pass)\n", libav_us, libav * 1e3);
    std::printf("ratio     ours takes %.3f of libavcodec's time a frame\n", ours_us / libav_us);
    zelvane::test::bench_line("fli_decode_frame", ours_us, "us", libav_us, "us",
                              "libavcodec's flic decoder in this process, the same frames");
    return 0;
}
