// MIDI channel messages played on the FM chip: sixteen channels with program, volume,
// expression, sustain pedal and pitch bend; notes on voices from the allocator; instruments from
// the General MIDI bank (drums on channel 10 through the percussion map) or, for a music file,
// from its own records, with its rhythm mode and transposition controllers.
#pragma once

#include "cmf.h"
#include "opl_voices.h"
#include "song.h"
#include "voice_allocator.h"

#include <array>
#include <span>

namespace zelvane::audio {

constexpr int midi_channel_count = 16;
constexpr int gm_percussion_channel = 9;
constexpr double bend_range_semitones = 2.0;

class FmSynth {
  public:
    explicit FmSynth(OplChip& chip) : voices_(chip) {}

    // The chip initialised and every channel at its defaults, for a song of this format; a music
    // file's instruments are borrowed and must outlive their use here.
    void reset(SongFormat format, std::span<const FmPatch> instruments);
    // Back to the defaults of the current song, every note ended: a song starting again.
    void restart();

    void message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // Every voice and every drum of all sixteen channels keyed off at once.
    void all_notes_off();

  private:
    struct Channel {
        std::uint8_t program = 0;
        std::uint8_t volume = 100;
        std::uint8_t expression = 127;
        bool sustain = false;
        double bend = 0.0;      // semitones
        double transpose = 0.0; // semitones, from the music file controllers
    };
    struct Sounding {
        bool active = false; // keyed on, or held by the sustain pedal after its note off
        bool held = false;
        int channel = 0;
        int key = 0;
        int velocity = 0;
        const FmPatch* patch = nullptr;
        bool fixed = false;
        double base_note = 0.0; // key (or the fixed note) plus the patch's offset
    };

    void note_on(int channel, int key, int velocity);
    void note_off(int channel, int key);
    void controller(int channel, int number, int value);
    void program_change(int channel, int program) { channels_[std::size_t(channel)].program = std::uint8_t(program); }
    void pitch_bend(int channel, int value);

    void play_patch(int channel, int key, int velocity, const FmPatch& patch, bool fixed, int fixed_note);
    void strike_drum(int channel, int key, int velocity);
    void end_voice(int voice);
    void end_channel(int channel);
    void release_held(int channel);
    void update_levels(int channel);
    void update_pitches(int channel);
    void set_rhythm_mode(bool on);
    int attenuation(int channel, int velocity) const;
    double pitch_of(const Sounding& s) const;
    const FmPatch* song_instrument(int channel) const;
    bool is_rhythm_channel(int channel) const {
        return rhythm_mode_ && channel >= cmf_first_rhythm_channel && channel < cmf_first_rhythm_channel + 5;
    }

    OplVoices voices_;
    VoiceAllocator allocator_;
    SongFormat format_ = SongFormat::none;
    std::span<const FmPatch> instruments_;
    std::array<Channel, midi_channel_count> channels_{};
    std::array<Sounding, opl_voice_count> sounding_{};
    bool rhythm_mode_ = false;
};

} // namespace zelvane::audio
