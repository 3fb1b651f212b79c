// Each effect is a few decaying partials: a sine whose pitch may glide, under an envelope that
// rises in a millisecond or two and falls away exponentially, mixed and faded to silence at the
// end so that the sound neither starts nor stops with a crack.
#include "sounds/effects.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace zelvane::sounds {
namespace {

struct Partial {
    double start_s; // when it begins
    double amplitude;
    double from_hz; // the pitch glides from here ...
    double to_hz;   // ... to here
    double glide_s; // over this long, then holds
    double decay_s; // time for the level to fall to 1/e
    double attack_s = 0.0015;
};

void add(std::vector<float>& out, const Partial& p) {
    double phase = 0;
    for (std::size_t i = std::size_t(p.start_s * effect_rate); i < out.size(); ++i) {
        const double t = double(i) / effect_rate - p.start_s;
        const double glide = std::min(1.0, t / p.glide_s);
        const double hz = p.from_hz * std::pow(p.to_hz / p.from_hz, glide);
        phase += 2 * std::numbers::pi * hz / effect_rate;
        const double rise = std::min(1.0, t / p.attack_s);
        out[i] += float(p.amplitude * rise * std::exp(-t / p.decay_s) * std::sin(phase));
    }
}

// A little noise for the splash: a fixed-seed generator so every build writes the same bytes,
// smoothed by a one-pole low-pass filter.
void add_splash(std::vector<float>& out, double start_s, double amplitude, double decay_s) {
    std::uint32_t seed = 0x2545F491u;
    double smooth = 0;
    for (std::size_t i = std::size_t(start_s * effect_rate); i < out.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double white = double(seed >> 8) / double(1 << 24) * 2 - 1;
        smooth += 0.25 * (white - smooth);
        const double t = double(i) / effect_rate - start_s;
        out[i] += float(amplitude * std::min(1.0, t / 0.003) * std::exp(-t / decay_s) * smooth);
    }
}

void fade_out(std::vector<float>& out, double seconds) {
    const std::size_t n = std::min(out.size(), std::size_t(seconds * effect_rate));
    for (std::size_t i = 0; i < n; ++i)
        out[out.size() - 1 - i] *= float(double(i) / n);
}

std::vector<float> silence(double seconds) {
    return std::vector<float>(std::size_t(seconds * effect_rate + 0.5), 0.0f);
}

} // namespace

std::vector<float> advance_click() {
    auto out = silence(0.080);
    add(out, {0.0, 0.22, 1900, 1700, 0.010, 0.006, 0.0008}); // the tick
    add(out, {0.0, 0.16, 700, 520, 0.020, 0.012, 0.0010});   // the body under it
    fade_out(out, 0.010);
    return out;
}

std::vector<float> water_drop() {
    auto out = silence(0.600);
    // A drop rings as a bubble whose pitch rises quickly; two smaller drops follow it.
    add(out, {0.000, 0.55, 480, 1500, 0.045, 0.055});
    add(out, {0.000, 0.10, 960, 3000, 0.045, 0.030});
    add_splash(out, 0.004, 0.06, 0.050);
    add(out, {0.190, 0.30, 720, 1900, 0.035, 0.045, 0.004});
    add(out, {0.360, 0.16, 900, 2300, 0.030, 0.050, 0.004});
    fade_out(out, 0.080);
    return out;
}

} // namespace zelvane::sounds
