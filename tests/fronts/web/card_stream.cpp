// web_card_stream SONG SECONDS OUT: the card blocks a page that runs the chip would be sent while
// SONG plays for SECONDS (repeating, as playsong(-1, ...) has it): the music library's sequencer
// writes a headless machine's FM port as a program does, and the relay that serves the page
// hands the card on block by block.  OUT holds the messages, each after its length (u32, little-
// endian).  zelvane-song2wav SONG OUT.wav SECONDS renders the same writes, as the window plays
// them: the page's chip must make those samples.
#include <cstdio>
#include <memory>

#include "card_message.h"
#include "card_relay.h"
#include "fm_port.h"
#include "sequencer.h"
#include "song.h"
#include "song_file.h"

using namespace zelvane;

namespace {

// the page's blocks: about 20 ms, as the server's speaker makes them
constexpr std::uint32_t kBlockFrames = 994;

int fail(const char* what) {
    std::fprintf(stderr, "web_card_stream: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: web_card_stream SONG SECONDS OUT\n");
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    if (!(seconds > 0)) return fail("SECONDS must be a positive number");
    auto buffer = std::make_unique<std::array<std::uint8_t, audio::song_buffer_bytes>>();
    if (!audio::read_song_file(argv[1], *buffer)) return fail("the song cannot be read");
    audio::Song song = audio::read_song(*buffer);
    if (song.format == audio::SongFormat::none) return fail("not a song");

    std::string error;
    auto mapping = create_machine({.time_scale = 0, .start_display = false}, &error);
    if (!mapping) return fail(error.c_str());
    Machine& machine = *mapping->get();
    audio::CardRelay relay(machine);
    machine.hardware.sound.clock.store(0);
    if (!fm_claim(machine)) return fail("the FM port is taken");
    audio::FmPortChip port(machine, 0);
    audio::Sequencer sequencer(port, kChipRate);
    sequencer.start(song, -1);

    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) return fail("cannot write OUT");
    const auto frames = static_cast<std::uint64_t>(seconds * kChipRate);
    audio::CardRelay::Block block;
    for (std::uint64_t done = 0; done < frames; done += kBlockFrames) {
        // the song runs ahead of the card, as the music library keeps it ahead of the clock
        sequencer.advance(kBlockFrames);
        relay.next(block, kBlockFrames);
        const std::vector<std::uint8_t> message = web::card_message(block);
        const std::uint32_t size = static_cast<std::uint32_t>(message.size());
        const std::uint8_t length[4] = {std::uint8_t(size), std::uint8_t(size >> 8), std::uint8_t(size >> 16),
                                        std::uint8_t(size >> 24)};
        std::fwrite(length, 1, 4, out);
        std::fwrite(message.data(), 1, message.size(), out);
    }
    fm_release(machine);
    return std::fclose(out) == 0 ? 0 : fail("cannot write OUT");
}
