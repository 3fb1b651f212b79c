// Hand-made 4-bit BMP files for the picture tests: the 118 bytes before the pixel rows and
// whatever pixel bytes a case needs.
#pragma once
#include "zelvane/test/pictures.h"

namespace fixture {

using zelvane::test::bmp_file;
using zelvane::test::BmpColour;

} // namespace fixture
