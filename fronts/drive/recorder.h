// The test driver's ear: it plays the machine's sound card in real time, as a loudspeaker would,
// and writes what it hears into a WAV file (49,716 Hz, 16-bit stereo).
#pragma once
#include "zelvane/machine.h"

#include <memory>
#include <string>

namespace zelvane::drive {

class Recorder {
  public:
    // Null with a message when the file cannot be written.
    static std::unique_ptr<Recorder> start(Machine& machine, const std::string& wav_path, std::string* error);
    ~Recorder(); // renders up to now and closes the file
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    struct Parts;
    explicit Recorder(std::unique_ptr<Parts> parts);

  private:
    std::unique_ptr<Parts> parts_;
};

} // namespace zelvane::drive
