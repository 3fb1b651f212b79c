// "ch.dat", the launcher's song: the traditional Chinese folk song "Jasmine Flower" (Mo Li Hua),
// arranged for flute over a harp, with bass and a soft shaker; the second time round a koto
// doubles the tune an octave up, and the last bar broadens before the harp's opening comes back.
#include "songs/songs.h"

#include "songs/compose.h"

namespace zelvane::songs {
namespace {

// The tune in F, twelve bars.
constexpr std::string_view tune =
    "a4/4 a4/8 c5 d5 f5 f5 d5 | c5/4 c5/8 d5 c5/2 | a4/4 a4/8 c5 d5 f5 f5 d5 | c5/4 c5/8 d5 c5/2 | "
    "c5/4 c5 c5 a4/8 c5 | d5/4 d5 c5/2 | a4/4 g4/8 a4 c5/4 a4/8 g4 | f4/4 f4/8 g4 f4/2 | "
    "g4/8 a4 c5 g4 a4 f4 d4 c4 | c4/2 d4/8 f4 g4 a4 | f4/8 g4 f4 d4 c4/4 d4/8 f4 | f4/1 |";

constexpr Chord tune_chords[] = {
    {"F", 2}, {"Dm", 2}, {"C", 4}, {"F", 2}, {"Dm", 2}, {"Bb", 2}, {"F", 2},  {"F", 4},  {"Bb", 2}, {"F", 2}, {"F", 2},
    {"C", 2}, {"Bb", 2}, {"F", 2}, {"C", 2}, {"Dm", 2}, {"Am", 2}, {"Dm", 2}, {"Bb", 2}, {"C", 2},  {"F", 4},
};
constexpr Chord opening_chords[] = {{"F", 4}, {"C", 4}};

constexpr int tune_bars = 12;

} // namespace

Composition jasmine() {
    Composer c("Jasmine Flower", 72);
    const auto flute = c.part("flute", 0, 73, 100, 60);
    const auto harp = c.part("harp", 1, 46, 84, 72);
    const auto bass = c.part("bass", 2, 32, 96, 64);
    const auto koto = c.part("koto", 3, 107, 70, 44);
    const auto drums = c.part("percussion", midi::percussion_channel, 0, 70, 64);

    const std::initializer_list<int> rising{0, 1, 2, 3, 4, 3, 2, 1};
    const std::initializer_list<Hit> halves{{c.beats(2), 0}, {c.beats(2), 7}};

    c.arpeggio(harp, 0, opening_chords, 48, rising, c.beats(1) / 2, 56);
    c.bass(bass, 0, opening_chords, 36, halves, 70);
    c.line(drums, 0, "pp triangle/2 r/2 | r/4 shaker r shaker |");

    for (int pass = 0; pass < 2; ++pass) {
        const std::uint32_t at = c.bar(2 + pass * tune_bars);
        c.line(flute, at, pass == 0 ? std::string("mp ") + std::string(tune) : std::string("mf ") + std::string(tune));
        if (pass == 1) c.line(koto, at, std::string("p ") + std::string(tune), 12);
        c.arpeggio(harp, at, tune_chords, 48, rising, c.beats(1) / 2, pass == 0 ? 52 : 60);
        c.bass(bass, at, tune_chords, 36, halves, pass == 0 ? 72 : 80);
        for (int bar = 0; bar < tune_bars; ++bar) {
            const std::uint32_t bar_at = at + c.bar(bar);
            if (pass == 0)
                c.line(drums, bar_at, bar % 4 == 0 ? "pp triangle/4 shaker r shaker" : "pp r/4 shaker r shaker");
            else
                c.line(drums, bar_at,
                       bar % 4 == 0 ? "p kick+triangle/4 shaker kick shaker" : "p kick/4 shaker kick shaker");
        }
    }
    // the last bar broadens; the opening takes up the first tempo again
    const int total_bars = 2 + 2 * tune_bars;
    c.tempo(c.bar(total_bars - 1), 62);
    return c.finish(c.bar(total_bars));
}

} // namespace zelvane::songs
