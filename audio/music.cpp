// The music library of the old programs: initsound, readsong, playsong, stopsong, quitsound.
// The song plays from the audio device's callback thread; every call from the program takes the
// device lock around what it changes, so the program itself stays single-threaded.
#include "music.h"

#include "audio_output.h"
#include "music_log.h"
#include "nuked_chip.h"
#include "sequencer.h"
#include "song_file.h"

#include <SDL.h>

#include <memory>
#include <string>

namespace zelvane::audio {
namespace {

constexpr int wanted_rate = 48000;

// Members go in reverse order: the output, and with it the callback, first.
struct Card {
    std::unique_ptr<OplChip> chip;
    std::unique_ptr<Sequencer> sequencer;
    std::unique_ptr<AudioOutput> output;
};

std::unique_ptr<Card> card;

void fill(void* context, std::uint8_t* stream, int bytes) {
    auto* c = static_cast<Card*>(context);
    if (!c->sequencer) {
        SDL_memset(stream, 0, std::size_t(bytes));
        return;
    }
    c->sequencer->render(
        {reinterpret_cast<std::int16_t*>(stream), std::size_t(bytes) / sizeof(std::int16_t)});
}

int start_card() {
    auto next = std::make_unique<Card>();
    next->output = AudioOutput::open({.rate = wanted_rate,
                                      .format = AUDIO_S16SYS,
                                      .channels = 2,
                                      .any_rate = true,
                                      .fill = &fill,
                                      .context = next.get()});
    if (!next->output) return -1;
    // the sequencer needs the rate the device took; the device stays paused until it is there
    if (next->output->silent())
        next->chip = std::make_unique<SilentChip>(); // nobody hears the dummy driver
    else
        next->chip = std::make_unique<NukedChip>(next->output->rate());
    next->sequencer = std::make_unique<Sequencer>(*next->chip, next->output->rate());
    next->output->resume();
    card = std::move(next);
    return 0;
}

void close_card() {
    {
        AudioLock lock(*card->output);
        card->sequencer->stop();
        card->sequencer->reset_chip();
    }
    card.reset();
}

} // namespace
} // namespace zelvane::audio

using namespace zelvane::audio;

int initsound(void) {
    log_music_call("initsound");
    if (card) return 0;
    return start_card();
}

int readsong(const char* name, char* buffer) {
    const int result =
        buffer && read_song_file(name, std::span<std::uint8_t, song_buffer_bytes>(
                                           reinterpret_cast<std::uint8_t*>(buffer), song_buffer_bytes))
            ? 0
            : -1;
    log_music_call("readsong " + std::string(name ? name : "") + " " + std::to_string(result));
    return result;
}

int playsong(int count, char* buffer) {
    log_music_call("playsong " + std::to_string(count));
    if (!card || !buffer) return -1;
    Song song = read_song({reinterpret_cast<const std::uint8_t*>(buffer), song_buffer_bytes});
    {
        AudioLock lock(*card->output);
        card->sequencer->start(song, count);
    }
    return 0; // the previous song goes here, outside the lock
}

int stopsong(void) {
    log_music_call("stopsong");
    if (!card) return 0;
    AudioLock lock(*card->output);
    card->sequencer->stop();
    return 0;
}

int quitsound(void) {
    log_music_call("quitsound");
    if (card) close_card();
    return 0;
}
