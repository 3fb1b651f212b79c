// The music library of the old programs: initsound, readsong, playsong, stopsong, quitsound.
// The machine's sound card plays; the library only writes its FM port.  A thread of the program
// keeps the song a fixed lead ahead of the machine's sound clock, stamping every write with the
// chip sample it belongs to, so the song's timing is the chip's and never the wall clock's.  Every
// call from the program takes the card's lock around what it changes, so the program itself stays
// single-threaded.
#include "music.h"

#include "fm_port.h"
#include "music_log.h"
#include "sequencer.h"
#include "song_file.h"

#include <zelvane/machine.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zelvane::audio {
namespace {

// The writes run 50 ms (2486 chip samples) ahead of what is being heard.  The thread sleeps
// until the song's next event comes within the lead, so it wakes about once per event (at least
// every 100 ms), and a write is never due before it is in the port.
constexpr std::uint64_t lead_samples = kChipRate / 20;
constexpr int least_sleep_ms = 1;
constexpr int most_sleep_ms = 100;

class Card {
  public:
    explicit Card(Machine& machine)
        : machine_(machine), chip_(machine, start_at(machine)), sequencer_(chip_, kChipRate),
          thread_([this] { run(); }) {}

    // A program that ends without quitsound leaves no voice keyed on.
    ~Card() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            // after quitsound the chip is at rest already: a write now would only wake it
            if (!chip_reset_) sequencer_.stop();
        }
        wake_.notify_one();
        thread_.join();
        machine_.hardware.sound.fm.next_due.store(kFmNothingDue);
        fm_release(machine_);
    }
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;

    void play(Song& song, int count) {
        {
            std::lock_guard lock(mutex_);
            top_up();
            sequencer_.start(song, count);
            chip_reset_ = false;
            top_up();
        }
        wake_.notify_one(); // the thread's sleep was reckoned for the song before
    }
    void stop() {
        std::lock_guard lock(mutex_);
        top_up();
        sequencer_.stop();
    }
    void reset_chip() {
        std::lock_guard lock(mutex_);
        top_up();
        sequencer_.stop();
        sequencer_.reset_chip();
        chip_reset_ = true;
    }

  private:
    // The lead ahead of the clock, and never before what the previous holder wrote last.
    static std::uint64_t start_at(Machine& machine) {
        return std::max(sound_clock(machine) + lead_samples, machine.hardware.sound.fm.last_at.load());
    }

    void top_up() {
        const std::uint64_t target = sound_clock(machine_) + lead_samples;
        if (chip_.at() < target) sequencer_.advance(std::int64_t(target - chip_.at()));
        const std::int64_t next = sequencer_.frames_to_next();
        machine_.hardware.sound.fm.next_due.store(next < 0 ? kFmNothingDue : chip_.at() + std::uint64_t(next));
    }

    // After a top-up the song stands `lead` ahead of the clock: its next event is written once
    // the clock has moved on by as many frames as the event is away.
    int sleep_ms() const {
        const std::int64_t frames = sequencer_.frames_to_next();
        if (frames < 0) return most_sleep_ms;
        return std::clamp(int(frames * 1000 / kChipRate), least_sleep_ms, most_sleep_ms);
    }

    void run() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            top_up();
            wake_.wait_for(lock, std::chrono::milliseconds(sleep_ms()));
        }
    }

    Machine& machine_;
    FmPortChip chip_;
    Sequencer sequencer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool chip_reset_ = false;
    std::thread thread_; // last: it starts once everything it uses is there
};

std::unique_ptr<Card> card;

} // namespace
} // namespace zelvane::audio

using namespace zelvane::audio;

int initsound(void) {
    log_music_call("initsound");
    if (card) return 0;
    zelvane::Machine& machine = zelvane::machine();
    // a port held by another program still running is not ours to play on
    if (!zelvane::fm_claim(machine)) return -1;
    card = std::make_unique<Card>(machine);
    return 0;
}

int readsong(const char* name, char* buffer) {
    const int result = buffer && read_song_file(name, std::span<std::uint8_t, song_buffer_bytes>(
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
    card->play(song, count);
    return 0; // the previous song goes here, outside the lock
}

int stopsong(void) {
    log_music_call("stopsong");
    if (!card) return 0;
    card->stop();
    return 0;
}

int quitsound(void) {
    log_music_call("quitsound");
    if (!card) return 0;
    card->reset_chip();
    card.reset();
    return 0;
}
