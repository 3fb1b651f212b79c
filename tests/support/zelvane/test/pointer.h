// The mouse pointer as a person sees it: its 16 x 16 square drawn by the monitor over a screen
// of one colour, written as text, one character a pixel, so that a test can hold the picture it
// expects the way it would draw it by hand:
//   '#' black   'O' white   '.' the background shows through   any other colour: its hex digit
#pragma once
#include "zelvane/machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvane::test {

using TextPicture = std::vector<std::string>;

// The square whose top-left corner is the hot spot's offset away from the pointer's position.
TextPicture pointer_picture(const MouseShape& shape, int background);

// Whether two pictures are the same; names each row that differs and shows both whole.
::testing::AssertionResult same_picture(const TextPicture& seen, const TextPicture& expected);

} // namespace zelvane::test
