// The player's side of the file: opened without waiting on it (a FIFO typed as the name must
// not hang the window), only a regular file taken, the header checked before anything else is
// read, then frame after frame read into one block no larger than the file and checked once.
#include "fli.h"
#include "fli_file.h"

#include "dos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zelvane::fli::Error;
using zelvane::fli::kFileHeaderBytes;
using zelvane::fli::kFrameHeaderBytes;
using zelvane::fli::Picture;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

int result_of(Error error) {
    switch (error) {
    case Error::None:
        return FLI_OK;
    case Error::FileTooShort:
    case Error::NotFli:
    case Error::WrongScreen:
    case Error::NoFrames:
        return FLI_NOT_FLI;
    default:
        return FLI_DAMAGED;
    }
}

// The most the player will try to hold: the machine's memory.  A larger file is refused
// without asking the allocator, which under a sanitizer ends the program instead of failing.
std::uint64_t memory_bytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
}

// Reads the frames after the header, the counted ones and a ring frame: each frame's header is
// checked before its body is read, so a file whose frames stop making sense is read no further.
// Returns how many bytes of the file are in `to`.
std::size_t read_frames(FILE* in, std::uint8_t* to, std::size_t size, unsigned frames) {
    std::size_t at = kFileHeaderBytes;
    for (unsigned i = 0; i <= frames && size - at >= kFrameHeaderBytes; ++i) {
        if (std::fread(to + at, 1, kFrameHeaderBytes, in) != kFrameHeaderBytes) break;
        std::uint32_t frame_bytes = 0;
        const std::span<const std::uint8_t> header(to + at, kFrameHeaderBytes);
        if (zelvane::fli::frame_size(header, size - at, frame_bytes) != Error::None) {
            return at + kFrameHeaderBytes; // the walk over the frames finds the same fault
        }
        const std::size_t body = frame_bytes - kFrameHeaderBytes;
        const std::size_t got = std::fread(to + at + kFrameHeaderBytes, 1, body, in);
        at += kFrameHeaderBytes + got;
        if (got < body) break; // the file is shorter than it was a moment ago
    }
    return at;
}

int open_file(const char* name, fli_file& out) {
    if (!name || !*name) return FLI_CANNOT_OPEN;
    File in(dos_fopen(name, "rb")); // refuses what is not a regular file, without blocking
    if (!in) return FLI_CANNOT_OPEN;
    struct stat st {};
    if (fstat(fileno(in.get()), &st) != 0) return FLI_CANNOT_READ;

    std::uint8_t header_bytes[kFileHeaderBytes];
    const std::size_t got = std::fread(header_bytes, 1, sizeof header_bytes, in.get());
    if (std::ferror(in.get())) return FLI_CANNOT_READ;
    zelvane::fli::Header header{};
    if (Error e = zelvane::fli::read_header(std::span(header_bytes, got), header); e != Error::None) {
        return result_of(e);
    }

    const std::uint64_t size = std::max<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), kFileHeaderBytes);
    if (size > memory_bytes() || size > std::numeric_limits<std::size_t>::max()) return FLI_NO_MEMORY;
    out.bytes.reset(static_cast<std::uint8_t*>(std::malloc(size)));
    out.picture.reset(static_cast<Picture*>(std::malloc(sizeof(Picture))));
    if (!out.bytes || !out.picture) return FLI_NO_MEMORY;
    new (out.picture.get()) Picture{};
    std::memcpy(out.bytes.get(), header_bytes, kFileHeaderBytes);
    out.size = read_frames(in.get(), out.bytes.get(), size, header.frames);
    if (std::ferror(in.get())) return FLI_CANNOT_READ;
    in.reset();

    try {
        const std::span<const std::uint8_t> bytes(out.bytes.get(), out.size);
        if (Error e = zelvane::fli::Animation::open(bytes, out.animation); e != Error::None) return result_of(e);
        // a frame that does not decode is found here, before the screen shows anything
        if (Error e = out.animation.check(*out.picture); e != Error::None) return result_of(e);
    } catch (const std::bad_alloc&) {
        return FLI_NO_MEMORY;
    }
    return FLI_OK;
}

} // namespace

int fli_open(const char* name, fli_file** out) {
    *out = nullptr;
    fli_file* file = new (std::nothrow) fli_file;
    if (!file) return FLI_NO_MEMORY;
    if (const int r = open_file(name, *file); r != FLI_OK) {
        delete file;
        return r;
    }
    *out = file;
    return FLI_OK;
}

void fli_close(fli_file* file) {
    delete file;
}

int fli_check(const char* name) {
    fli_file* file = nullptr;
    const int r = fli_open(name, &file);
    fli_close(file);
    return r;
}
