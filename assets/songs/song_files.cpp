// Each song written in its format, with every reason it must not be used collected beside it.
#include "songs/songs.h"

#include "midi/cmf_writer.h"
#include "midi/smf_writer.h"

namespace zelvane::songs {
namespace {

// The music library loads a whole song into a buffer of this size and refuses anything larger.
constexpr std::size_t song_buffer_size = 60000;

SongFile finish(std::string_view name, const Composition& song, midi::Bytes bytes,
                std::vector<std::string> format_problems) {
    SongFile file{name, std::move(bytes), song.errors};
    for (std::string& p : midi::problems(song.score))
        file.problems.push_back(std::move(p));
    for (std::string& p : format_problems)
        file.problems.push_back(std::move(p));
    if (file.bytes.size() >= song_buffer_size)
        file.problems.push_back(std::string(name) + ": too large for the song buffer");
    return file;
}

} // namespace

std::vector<SongFile> song_files() {
    std::vector<SongFile> files;
    const Composition ch = jasmine();
    files.push_back(finish("ch.dat", ch, midi::write_smf(ch.score), {}));

    const Composition xm = quiet_study();
    const midi::CmfText text{"Quiet Study", "Zelvane", ""};
    files.push_back(finish("xm.dat", xm, midi::write_cmf(xm.score, quiet_study_instruments(), text),
                           midi::cmf_problems(xm.score, quiet_study_instruments(), text)));

    const Composition at = off_we_go();
    files.push_back(finish("at.dat", at, midi::write_smf(at.score), {}));
    return files;
}

} // namespace zelvane::songs
