// What every player of the machine's sound card shares, whatever it makes of the card (the chip
// rendered here, or its writes handed on to a chip elsewhere): whether the card rests, and a
// pause of the output that leaves the clock to the machine meanwhile.
#pragma once

namespace zelvane::audio {

class CardSource {
  public:
    virtual ~CardSource() = default;
    // True while nothing can be heard and no sample waits: the block just made was silence.
    virtual bool resting() const = 0;
    // An output that stops while the card rests stays the card's player (a sound effect waits for
    // it to wake and play) but leaves the clock to the machine meanwhile, and takes it again (from
    // the machine's, never back) before it makes a block once more.
    virtual void suspend() = 0;
    virtual void resume() = 0;
};

} // namespace zelvane::audio
