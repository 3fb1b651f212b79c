// The sound card's output as SDL2 gives it: a shared (never exclusive) playback device, fed by a
// callback or by a queue. When no device opens, SDL's dummy driver takes its place: playback
// runs silently, nothing fails and nothing is printed.
#pragma once

#include <cstdint>
#include <memory>

namespace zelvane::audio {

class AudioOutput {
  public:
    // Called on the audio thread, with the device locked, for `bytes` bytes of samples.
    using Fill = void (*)(void* context, std::uint8_t* stream, int bytes);

    struct Request {
        int rate;
        std::uint16_t format; // an SDL sample format
        int channels;
        bool any_rate;       // accept the device's own rate rather than converting to it
        Fill fill = nullptr; // none: samples are queued
        void* context = nullptr;
    };

    // Paused when it comes; nullptr only when even the dummy driver fails.
    static std::unique_ptr<AudioOutput> open(const Request& request);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    int rate() const { return rate_; }
    // The dummy driver: nobody hears this output.
    bool silent() const { return silent_; }
    // The time the device's own buffer holds, which plays on after the queue is empty.
    int buffer_ms() const { return buffer_ms_; }

    void resume();
    void lock();
    void unlock();
    bool queue(const std::uint8_t* bytes, std::uint32_t size);
    std::uint32_t queued_bytes() const;

    // Only open() can make the key.
    class Key {
        friend class AudioOutput;
        Key() = default;
    };
    AudioOutput(Key, std::uint32_t device, int rate, bool silent, int buffer_ms)
        : device_(device), rate_(rate), silent_(silent), buffer_ms_(buffer_ms) {}

  private:
    std::uint32_t device_;
    int rate_;
    bool silent_;
    int buffer_ms_;
};

// The device lock for the program's side: the callback never runs while one is held.
class AudioLock {
  public:
    explicit AudioLock(AudioOutput& output) : output_(output) { output_.lock(); }
    ~AudioLock() { output_.unlock(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

  private:
    AudioOutput& output_;
};

} // namespace zelvane::audio
