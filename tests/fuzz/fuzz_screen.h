// What the drawing fuzz targets stand on: a headless machine with the graphics started, a
// private temporary directory for the files the readers open by name, and checks that a
// drawing stayed inside the area its header promises.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "zelvane/machine.h"

namespace fuzz {

// Creates the machine, starts the graphics and makes the temporary directory; call it once,
// from LLVMFuzzerInitialize.
void start_screen();
zelvane::Machine& screen();

// Writes bytes to a file of that name in the temporary directory; returns its full path.
std::string write_input(const char* name, std::span<const std::uint8_t> bytes);

// Every byte of video memory set to `value`: 0x10 is no colour a 16-colour reader can produce,
// so every pixel it writes shows.
inline constexpr std::uint8_t kUntouched = 0x10;
void fill_screen(std::uint8_t value = kUntouched);

// A rectangle with both corners inclusive; empty when right < left or bottom < top.
struct Box {
    int left, top, right, bottom;
};

// Ends the run (libFuzzer keeps the input) when a pixel outside the box was written, or a
// written pixel inside it is not a colour 0-15.
void expect_drawn_within(const char* what, Box box);
// Ends the run when a written pixel inside the box is not `colour`.
void expect_one_colour_within(const char* what, Box box, int colour);
// Ends the run when one of the 16 palette registers or the first 16 DAC registers is not 6-bit.
void expect_sane_colour_registers(const char* what);

// Prints the message and aborts: the finding libFuzzer reports and saves.
[[noreturn]] void fault(const char* what, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace fuzz
