// Reads the melody notation of notation.h into notes, token by token, keeping the running length,
// loudness and the ties that are still open.
#include "midi/notation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <span>
#include <utility>

namespace zelvane::midi {
namespace {

struct Named {
    std::string_view name;
    std::uint8_t value;
};

// General MIDI percussion keys under short names.
constexpr std::array drums{
    Named{"kick", 36},   Named{"rim", 37},   Named{"snare", 38}, Named{"clap", 39},     Named{"ltom", 45},
    Named{"hat", 42},    Named{"pedal", 44}, Named{"ohat", 46},  Named{"mtom", 47},     Named{"htom", 50},
    Named{"crash", 49},  Named{"ride", 51},  Named{"tamb", 54},  Named{"cowbell", 56},  Named{"bongo", 60},
    Named{"shaker", 70}, Named{"wood", 76},  Named{"lwood", 77}, Named{"triangle", 81},
};

constexpr std::array loudness{
    Named{"pp", 36}, Named{"p", 50}, Named{"mp", 66}, Named{"mf", 82}, Named{"f", 98}, Named{"ff", 114},
};

std::optional<std::uint8_t> lookup(std::string_view word, std::span<const Named> table) {
    for (const Named& entry : table)
        if (entry.name == word) return entry.value;
    return std::nullopt;
}

std::optional<std::uint8_t> pitch_key(std::string_view word) {
    if (auto drum = lookup(word, drums)) return drum;
    if (word.size() < 2) return std::nullopt;
    static constexpr std::array<int, 7> semitone{9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    const char letter = word[0];
    if (letter < 'a' || letter > 'g') return std::nullopt;
    int key = semitone[letter - 'a'];
    std::size_t at = 1;
    if (word[at] == '#')
        ++key, ++at;
    else if (word[at] == 'b')
        --key, ++at;
    if (at + 1 != word.size() || !std::isdigit(static_cast<unsigned char>(word[at]))) return std::nullopt;
    key += 12 * (word[at] - '0' + 1);
    if (key < 0 || key > 127) return std::nullopt;
    return static_cast<std::uint8_t>(key);
}

} // namespace

Phrase read_notation(std::string_view text, std::uint32_t start_tick, std::uint16_t ticks_per_quarter,
                     std::uint32_t bar_ticks) {
    Phrase phrase;
    std::uint32_t at = start_tick;
    std::uint32_t length = ticks_per_quarter;
    std::uint8_t velocity = 82;
    std::vector<std::pair<std::uint8_t, std::size_t>> open_ties; // key, index of its note

    auto fail = [&](std::string_view token, std::string why) {
        phrase.error = "'" + std::string(token) + "' at tick " + std::to_string(at) + ": " + std::move(why);
        phrase.end_tick = at;
        return phrase;
    };

    std::size_t pos = 0;
    while (pos < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[pos]))) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        const std::string_view token = text.substr(pos, end - pos);
        pos = end;

        if (token == "|") {
            if (bar_ticks == 0 || (at - start_tick) % bar_ticks != 0) return fail(token, "bar line inside a bar");
            continue;
        }
        if (auto loud = lookup(token, loudness)) {
            velocity = *loud;
            continue;
        }

        const std::size_t head_end = token.find_first_of("/~'");
        const std::string_view head = token.substr(0, head_end);
        std::string_view tail = head_end == std::string_view::npos ? std::string_view{} : token.substr(head_end);

        if (!tail.empty() && tail.front() == '/') {
            std::size_t digits = 1;
            while (digits < tail.size() && std::isdigit(static_cast<unsigned char>(tail[digits])))
                ++digits;
            int division = 0;
            for (char c : tail.substr(1, digits - 1))
                division = division * 10 + (c - '0');
            if (division != 1 && division != 2 && division != 4 && division != 8 && division != 16 && division != 32)
                return fail(token, "no such length");
            std::uint32_t whole = ticks_per_quarter * 4u;
            if (whole % division != 0) return fail(token, "length finer than a tick");
            std::uint32_t base = whole / division;
            tail.remove_prefix(digits);
            if (!tail.empty() && tail.front() == '.') {
                if (base % 2 != 0) return fail(token, "dotted length finer than a tick");
                base += base / 2;
                tail.remove_prefix(1);
            }
            if (!tail.empty() && tail.front() == 't') {
                if (base * 2 % 3 != 0) return fail(token, "triplet length finer than a tick");
                base = base * 2 / 3;
                tail.remove_prefix(1);
            }
            length = base;
        }
        bool tied = false;
        bool staccato = false;
        for (char c : tail) {
            if (c == '~')
                tied = true;
            else if (c == '\'')
                staccato = true;
            else
                return fail(token, "unknown mark after the length");
        }
        const std::uint32_t sounding = staccato ? std::max<std::uint32_t>(1, length / 2) : length;

        std::vector<std::pair<std::uint8_t, std::size_t>> still_open;
        if (head == "r") {
            if (!open_ties.empty()) return fail(token, "a tie leads into a rest");
            if (tied) return fail(token, "a rest cannot be tied");
        } else {
            std::size_t from = 0;
            std::vector<std::uint8_t> keys;
            while (from <= head.size()) {
                const std::size_t plus = std::min(head.find('+', from), head.size());
                const auto key = pitch_key(head.substr(from, plus - from));
                if (!key) return fail(token, "not a pitch");
                if (std::find(keys.begin(), keys.end(), *key) != keys.end())
                    return fail(token, "pitch twice in one chord");
                keys.push_back(*key);
                from = plus + 1;
            }
            for (const auto& tie : open_ties)
                if (std::find(keys.begin(), keys.end(), tie.first) == keys.end())
                    return fail(token, "a tie leads into a different pitch");
            for (std::uint8_t key : keys) {
                auto tie =
                    std::find_if(open_ties.begin(), open_ties.end(), [&](const auto& t) { return t.first == key; });
                std::size_t index;
                if (tie != open_ties.end()) {
                    index = tie->second;
                    phrase.notes[index].length_ticks = at - phrase.notes[index].start_tick + sounding;
                } else {
                    index = phrase.notes.size();
                    phrase.notes.push_back(Note{at, sounding, key, velocity});
                }
                if (tied) still_open.emplace_back(key, index);
            }
        }
        if (tied && staccato) return fail(token, "a tied note cannot be staccato");
        open_ties = std::move(still_open);
        at += length;
    }
    if (!open_ties.empty()) {
        phrase.error = "a tie at the end of the line leads nowhere";
    }
    phrase.end_tick = at;
    return phrase;
}

} // namespace zelvane::midi
