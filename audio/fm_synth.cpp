// MIDI channel messages on the FM chip's voices.
#include "fm_synth.h"

#include "cmf.h"

#include <algorithm>
#include <cmath>

namespace zelvane::audio {
namespace {

constexpr int controller_volume = 7;
constexpr int controller_expression = 11;
constexpr int controller_sustain = 64;
constexpr int controller_all_sound_off = 120;
constexpr int controller_reset = 121;
constexpr int controller_all_notes_off = 123;

// Channel volume, expression and velocity each follow the General MIDI curve of 40 log10(x / 127)
// decibels; the chip attenuates in steps of 0.75 dB.
double decibels(int value) {
    return value <= 0 ? -96.0 : 40.0 * std::log10(value / 127.0);
}

} // namespace

void FmSynth::reset(SongFormat format, std::span<const FmPatch> instruments) {
    format_ = format;
    instruments_ = instruments;
    voices_.initialise();
    rhythm_mode_ = false;
    for (int v = first_rhythm_voice; v < first_rhythm_voice + rhythm_voice_count; ++v)
        allocator_.set_available(v, true);
    allocator_.release_all();
    sounding_.fill({});
    restart();
}

void FmSynth::restart() {
    all_notes_off();
    set_rhythm_mode(false);
    for (int c = 0; c < midi_channel_count; ++c) {
        Channel& channel = channels_[std::size_t(c)];
        channel = {};
        if (format_ == SongFormat::music_file) {
            // a music file's instruments carry their own levels; each channel starts on the
            // instrument of its own number
            channel.volume = 127;
            channel.program = std::uint8_t(instruments_.empty() ? 0 : std::size_t(c) % instruments_.size());
        }
    }
}

void FmSynth::message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80:
        note_off(channel, data1);
        break;
    case 0x90:
        if (data2 == 0)
            note_off(channel, data1);
        else
            note_on(channel, data1, data2);
        break;
    case 0xB0:
        controller(channel, data1, data2);
        break;
    case 0xC0:
        program_change(channel, data1);
        break;
    case 0xE0:
        pitch_bend(channel, data2 << 7 | data1);
        break;
    default:
        break; // key and channel pressure: no part of this chip's voice
    }
}

const FmPatch* FmSynth::song_instrument(int channel) const {
    if (instruments_.empty()) return nullptr;
    return &instruments_[channels_[std::size_t(channel)].program % instruments_.size()];
}

void FmSynth::note_on(int channel, int key, int velocity) {
    if (format_ == SongFormat::none) return;
    if (is_rhythm_channel(channel)) {
        strike_drum(channel, key, velocity);
        return;
    }
    // a key struck again ends its previous note first
    for (int v = 0; v < opl_voice_count; ++v) {
        const Sounding& s = sounding_[std::size_t(v)];
        if (s.active && s.channel == channel && s.key == key) end_voice(v);
    }
    if (format_ == SongFormat::music_file) {
        if (const FmPatch* patch = song_instrument(channel)) play_patch(channel, key, velocity, *patch, false, 0);
        return;
    }
    const FmInstrument* instrument =
        channel == gm_percussion_channel ? gm_drum(key) : &gm_programs[channels_[std::size_t(channel)].program & 0x7F];
    if (!instrument) return;
    play_patch(channel, key, velocity, instrument->first, instrument->fixed_note, instrument->note);
    if (instrument->two_voices)
        play_patch(channel, key, velocity, instrument->second, instrument->fixed_note, instrument->note);
}

void FmSynth::play_patch(int channel, int key, int velocity, const FmPatch& patch, bool fixed, int fixed_note) {
    const VoiceAllocator::Grant grant = allocator_.acquire();
    if (grant.voice < 0) return;
    if (grant.stolen) voices_.key_off(grant.voice); // the oldest note gives its voice up
    Sounding& s = sounding_[std::size_t(grant.voice)];
    s = {.active = true,
         .held = false,
         .channel = channel,
         .key = key,
         .velocity = velocity,
         .patch = &patch,
         .fixed = fixed,
         .base_note = double((fixed ? fixed_note : key) + patch.note_offset)};
    voices_.set_patch(grant.voice, patch, attenuation(channel, velocity));
    voices_.key_on(grant.voice, opl_pitch(pitch_of(s)));
}

void FmSynth::strike_drum(int channel, int key, int velocity) {
    const FmPatch* patch = song_instrument(channel);
    if (!patch) return;
    const Drum drum = Drum(channel - cmf_first_rhythm_channel);
    voices_.set_drum(drum, *patch, attenuation(channel, velocity));
    voices_.strike(drum, opl_pitch(key + channels_[std::size_t(channel)].transpose));
}

double FmSynth::pitch_of(const Sounding& s) const {
    if (s.fixed) return s.base_note;
    const Channel& channel = channels_[std::size_t(s.channel)];
    return s.base_note + channel.bend + channel.transpose;
}

int FmSynth::attenuation(int channel, int velocity) const {
    const Channel& c = channels_[std::size_t(channel)];
    const double db = decibels(velocity) + decibels(c.volume) + decibels(c.expression);
    return std::clamp(int(std::lround(-db / 0.75)), 0, 63);
}

void FmSynth::note_off(int channel, int key) {
    if (is_rhythm_channel(channel)) {
        voices_.damp(Drum(channel - cmf_first_rhythm_channel));
        return;
    }
    for (int v = 0; v < opl_voice_count; ++v) {
        Sounding& s = sounding_[std::size_t(v)];
        if (!s.active || s.held || s.channel != channel || s.key != key) continue;
        if (channels_[std::size_t(channel)].sustain)
            s.held = true;
        else
            end_voice(v);
    }
}

void FmSynth::end_voice(int voice) {
    voices_.key_off(voice);
    allocator_.release(voice);
    sounding_[std::size_t(voice)].active = false;
}

void FmSynth::end_channel(int channel) {
    for (int v = 0; v < opl_voice_count; ++v)
        if (sounding_[std::size_t(v)].active && sounding_[std::size_t(v)].channel == channel) end_voice(v);
    if (is_rhythm_channel(channel)) voices_.damp(Drum(channel - cmf_first_rhythm_channel));
}

void FmSynth::release_held(int channel) {
    for (int v = 0; v < opl_voice_count; ++v) {
        const Sounding& s = sounding_[std::size_t(v)];
        if (s.active && s.held && s.channel == channel) end_voice(v);
    }
}

void FmSynth::all_notes_off() {
    for (int v = 0; v < opl_voice_count; ++v) {
        voices_.key_off(v);
        allocator_.release(v);
        sounding_[std::size_t(v)].active = false;
    }
    if (rhythm_mode_)
        for (int d = 0; d < 5; ++d)
            voices_.damp(Drum(d));
}

void FmSynth::update_levels(int channel) {
    for (int v = 0; v < opl_voice_count; ++v) {
        const Sounding& s = sounding_[std::size_t(v)];
        if (s.active && s.channel == channel) voices_.set_level(v, *s.patch, attenuation(channel, s.velocity));
    }
}

void FmSynth::update_pitches(int channel) {
    for (int v = 0; v < opl_voice_count; ++v) {
        const Sounding& s = sounding_[std::size_t(v)];
        if (s.active && !s.fixed && s.channel == channel) voices_.set_pitch(v, opl_pitch(pitch_of(s)));
    }
}

void FmSynth::pitch_bend(int channel, int value) {
    channels_[std::size_t(channel)].bend = (value - 8192) / 8192.0 * bend_range_semitones;
    update_pitches(channel);
}

void FmSynth::set_rhythm_mode(bool on) {
    if (on == rhythm_mode_) return;
    for (int v = first_rhythm_voice; v < first_rhythm_voice + rhythm_voice_count; ++v) {
        if (on && sounding_[std::size_t(v)].active) end_voice(v);
        allocator_.set_available(v, !on);
    }
    rhythm_mode_ = on;
    voices_.set_rhythm_mode(on);
}

void FmSynth::controller(int channel, int number, int value) {
    Channel& c = channels_[std::size_t(channel)];
    switch (number) {
    case controller_volume:
        c.volume = std::uint8_t(value);
        update_levels(channel);
        return;
    case controller_expression:
        c.expression = std::uint8_t(value);
        update_levels(channel);
        return;
    case controller_sustain:
        c.sustain = value >= 64;
        if (!c.sustain) release_held(channel);
        return;
    case controller_all_sound_off:
    case controller_all_notes_off:
        end_channel(channel);
        return;
    case controller_reset:
        c.expression = 127;
        c.sustain = false;
        c.bend = 0.0;
        c.transpose = 0.0;
        release_held(channel);
        update_levels(channel);
        update_pitches(channel);
        return;
    default:
        break;
    }
    if (format_ != SongFormat::music_file) return;
    switch (number) {
    case cmf_controller_rhythm_mode:
        set_rhythm_mode(value != 0);
        return;
    case cmf_controller_transpose_up:
        c.transpose = value / 128.0;
        update_pitches(channel);
        return;
    case cmf_controller_transpose_down:
        c.transpose = -value / 128.0;
        update_pitches(channel);
        return;
    default:
        return; // markers and everything else
    }
}

} // namespace zelvane::audio
