// The window's loudspeaker: the machine's sound card played through an SDL audio device at the
// chip's own rate (SDL converts when the device wants another), in the blocks its callback asks
// for.  Without a device, or on SDL's dummy driver, there is no speaker and the machine's clock
// keeps the sound's time.
#pragma once
#include "zelvane/machine.h"

#include <memory>

namespace zelvane::display {

class Speaker {
  public:
    // Null when no audio device can be opened (nothing is printed).
    static std::unique_ptr<Speaker> open(Machine& machine);
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    struct Parts;
    explicit Speaker(std::unique_ptr<Parts> parts);

  private:
    std::unique_ptr<Parts> parts_;
};

} // namespace zelvane::display
