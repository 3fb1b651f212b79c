// The toolkit's two pointers as a person sees them, for the tests of the toolkit and of the
// programs that show them.
#pragma once
#include "zelvane/test/pointer.h"

namespace zelvane::test {

// clang-format off
// The pointing hand: a white outline, black inside, its finger up at the top left.
inline const TextPicture kHand = {
    "...OOOO.........",
    "...O##O.........",
    "...O##O.........",
    "...O##O.........",
    "...O##O.........",
    "...O##OOOOOOOOOO",
    "...O##O##O##O##O",
    "...O##O##O##O##O",
    "OOOO##O##O##O##O",
    "O##O###########O",
    "O##O###########O",
    "O##O###########O",
    "O##############O",
    "O##############O",
    "O##############O",
    "OOOOOOOOOOOOOOOO",
};

// The hourglass, drawn by inverting the screen: on the brown background (6) its lines are 9.
inline const TextPicture kHourglass = {
    "...99999999999..",
    "...99999999999..",
    "....9.......9...",
    "....9.......9...",
    "....9.......9...",
    ".....9.9.9.9....",
    "......9.9.9.....",
    ".......9.9......",
    "......9...9.....",
    "......9...9.....",
    ".....9..9..9....",
    "....9..9.9..9...",
    "....9.9.9.9.9...",
    "....99.9.9.99...",
    "...99999999999..",
    "...99999999999..",
};
// clang-format on

} // namespace zelvane::test
