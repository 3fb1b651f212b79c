// "xm.dat", the demonstration's song: an original, unhurried tune in D for a music box over a
// soft organ pad and a round bass, a harp turning the chords in the second half; quiet enough to
// read under. It is played on the FM chip with instruments of our own design.
#include "songs/songs.h"

#include <array>

namespace zelvane::songs {
namespace {

// The instruments, numbered as the parts' programs. Levels are attenuations (0 loudest); each
// carrier is held back so the whole song stays soft.
constexpr std::array<midi::OplInstrument, 4> instruments{{
    {"music box",
     {.sustaining = false,
      .multiple = 4,
      .key_scale_level = 1,
      .level = 30,
      .attack = 15,
      .decay = 5,
      .sustain = 6,
      .release = 5},
     {.sustaining = false, .multiple = 1, .level = 6, .attack = 15, .decay = 3, .sustain = 8, .release = 4},
     2,
     false},
    {"organ pad",
     {.vibrato = true, .multiple = 1, .level = 40, .attack = 4, .decay = 2, .sustain = 2, .release = 5},
     {.vibrato = true, .multiple = 1, .level = 14, .attack = 5, .decay = 1, .sustain = 1, .release = 5},
     1,
     false},
    {"round bass",
     {.multiple = 0, .level = 24, .attack = 15, .decay = 4, .sustain = 4, .release = 6},
     {.multiple = 1, .level = 4, .attack = 15, .decay = 2, .sustain = 3, .release = 6},
     4,
     false},
    {"harp",
     {.sustaining = false, .multiple = 2, .level = 34, .attack = 15, .decay = 6, .sustain = 10, .release = 6},
     {.sustaining = false, .multiple = 1, .level = 8, .attack = 15, .decay = 3, .sustain = 12, .release = 5},
     3,
     false},
}};

constexpr std::string_view tune = "f#5/4 a5/8 f#5 e5/2 | d5/4 e5/8 f#5 a4/2 | b4/4 d5/8 e5 f#5/4 e5 | d5/1 | "
                                  "f#5/4 a5/8 b5 a5/2 | f#5/4 e5/8 d5 e5/2 | b4/4 a4/8 b4 d5/4 e5/8 f#5 | e5/1 | "
                                  "a5/2 b5/4 a5 | f#5/2 e5/4 d5 | e5/4 f#5/8 e5 d5/4 b4 | a4/1 | "
                                  "b4/4 d5/8 e5 f#5/2 | a5/4 f#5/8 e5 d5/2 | e5/4 f#5/8 e5 b4/4 a4 | d5/1 |";

constexpr Chord opening_chords[] = {{"D", 4}, {"A", 4}};
constexpr Chord first_half[] = {
    {"D", 4}, {"Bm7", 4}, {"Gmaj7", 4}, {"D", 4}, {"Bm7", 4}, {"Em7", 4}, {"Gmaj7", 4}, {"A", 4},
};
constexpr Chord second_half[] = {
    {"D", 4}, {"Bm", 4}, {"Em7", 4}, {"A", 4}, {"Gmaj7", 4}, {"D", 4}, {"Em7", 2}, {"A", 2}, {"D", 4},
};

enum Program : std::uint8_t { music_box, organ_pad, round_bass, harp_program };

} // namespace

std::span<const midi::OplInstrument> quiet_study_instruments() {
    return instruments;
}

Composition quiet_study() {
    Composer c("Quiet Study", 80);
    const auto melody = c.part("music box", 0, music_box, 110);
    const auto pad = c.part("organ pad", 1, organ_pad, 80);
    const auto bass = c.part("bass", 2, round_bass, 96);
    const auto harp = c.part("harp", 3, harp_program, 72);

    const std::initializer_list<Hit> whole{{c.beats(4), 0}};
    // the pad alone opens, and leads from the end back into the tune
    c.pad(pad, 0, opening_chords, 50, 60);
    c.bass(bass, 0, opening_chords, 38, whole, 70);

    const std::uint32_t at = c.bar(2);
    c.line(melody, at, std::string("mp ") + std::string(tune));
    c.pad(pad, c.pad(pad, at, first_half, 50, 56), second_half, 50, 56);
    c.bass(bass, c.bass(bass, at, first_half, 38, whole, 76), second_half, 38, whole, 76);
    c.arpeggio(harp, at + c.bar(8), second_half, 50, {0, 1, 2, 3, 4, 3, 2, 1}, c.beats(1) / 2, 50);
    return c.finish(at + c.bar(16));
}

} // namespace zelvane::songs
