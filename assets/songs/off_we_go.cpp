// "at.dat", the exercise's song: an original tune in G, bright and quick, for piccolo over
// off-beat electric-piano chords, a bouncing bass and a dance beat; a marimba joins the middle
// section, and a drum fill turns the end of each half back to its start.
#include "songs/songs.h"

namespace zelvane::songs {
namespace {

constexpr std::string_view verse =
    "g4/8' b4' d5/4 e5/8' d5' b4/4 | a4/8' b4' d5' b4' a4/4 g4 | e4/8' g4' a4/4 b4/8' d5' b4/4 | a4/2 r/4 d4 | "
    "g4/8' b4' d5/4 e5/8' g5' e5/4 | d5/8' e5' d5' b4' a4/4 b4/8' a4' | g4/8' e4' d4/4 e4/8' g4' a4' b4' | "
    "g4/2. r/4 |";
constexpr std::string_view middle =
    "e5/8 e5/4 d5/8 e5/4 g5 | a5/8 g5/4 e5/8 d5/2 | b4/8 d5/4 b4/8 a4/4 g4 | a4/8 b4 d5/4 e5/2 | "
    "e5/8 e5/4 d5/8 e5/4 g5 | a5/8 b5/4 a5/8 g5/2 | e5/8' g5' e5' d5' b4' d5' e5/4 | d5/2 r/4 d4 |";

constexpr Chord verse_chords[] = {
    {"G", 4}, {"D", 2}, {"G", 2}, {"Em", 2}, {"G", 2}, {"D", 4}, {"G", 2},
    {"C", 2}, {"G", 2}, {"D", 2}, {"Em", 2}, {"D", 2}, {"G", 4},
};
constexpr Chord middle_chords[] = {
    {"C", 4}, {"D", 4}, {"G", 4}, {"D", 2}, {"C", 2}, {"C", 4}, {"D", 2}, {"G", 2}, {"C", 2}, {"G", 2}, {"D", 4},
};
constexpr Chord opening_chords[] = {{"G", 4}, {"D", 4}};

constexpr std::string_view groove = "kick+hat/8 hat snare+hat hat kick+hat kick+hat snare+hat hat";
constexpr std::string_view fill = "kick+hat/8 hat snare+hat hat snare/16 snare snare snare htom/8 mtom";

} // namespace

Composition off_we_go() {
    Composer c("Off We Go", 132);
    const auto piccolo = c.part("piccolo", 0, 72, 96, 58);
    const auto piano = c.part("electric piano", 1, 4, 80, 80);
    const auto bass = c.part("bass", 2, 33, 104, 64);
    const auto marimba = c.part("marimba", 3, 12, 84, 40);
    const auto drums = c.part("drums", midi::percussion_channel, 0, 88, 64);

    const std::uint32_t eighth = c.beats(1) / 2;
    const std::initializer_list<Hit> offbeats{{eighth, 0, true}, {eighth}};
    const std::initializer_list<Hit> bounce{{eighth, 0}, {eighth, 12}, {eighth, 0}, {eighth, 7}};

    // two bars of bass and drums lead in
    c.bass(bass, 0, opening_chords, 31, bounce, 90, true);
    c.line(drums, 0, std::string("mf ") + std::string(groove) + " | " + std::string(fill));

    struct Section {
        std::string_view tune;
        std::span<const Chord> chords;
        bool marimba;
    };
    const Section sections[] = {
        {verse, verse_chords, false}, {middle, middle_chords, true}, {verse, verse_chords, false}};
    std::uint32_t at = c.bar(2);
    for (const Section& section : sections) {
        c.line(piccolo, at, std::string("mf ") + std::string(section.tune));
        if (section.marimba) c.line(marimba, at, std::string("mp ") + std::string(section.tune), -12);
        c.stabs(piano, at, section.chords, 52, offbeats, 66);
        c.bass(bass, at, section.chords, 31, bounce, 96, true);
        for (int bar = 0; bar < 8; ++bar) {
            std::string drum_bar = bar == 7 ? std::string(fill) : std::string(groove);
            if (bar == 0) drum_bar = "crash+" + drum_bar;
            c.line(drums, at + c.bar(bar), (bar == 0 ? "f " : "mf ") + drum_bar);
        }
        at += c.bar(8);
    }
    return c.finish(at);
}

} // namespace zelvane::songs
