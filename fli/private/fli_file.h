// What fli_open hands to fli_play_file: the file's bytes (no more than the file holds), the
// index of its frames into them, and the one picture the frames are decoded into.
#pragma once
#include "zelvane/fli_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};

struct fli_file {
    // The two large blocks come from malloc, not new: a program's out-of-memory handler (the
    // player's framework has one that ends the program) must not stand between a file too
    // large for memory and the message that says so.
    std::unique_ptr<std::uint8_t[], FreeBlock> bytes;
    std::size_t size = 0;
    zelvane::fli::Animation animation;
    std::unique_ptr<zelvane::fli::Picture, FreeBlock> picture;
};
