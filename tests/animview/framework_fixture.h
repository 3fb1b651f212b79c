// What the framework's tests share: a headless machine with instant time, a small font made
// by the tests with a known pattern in every record, and a way to read the screen and feed
// the mouse and the keyboard.
#pragma once
#include "mapp.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace fixture {

// The fixture font: 94 x 94 records.  Record n has a dot at its top left and its bottom
// right, and rows 2 and 3 hold n and its complement, so a glyph on screen tells its record.
inline constexpr int kFontRecords = 94 * 94;
std::vector<unsigned char> font_bytes();
// The directory that holds the fixture font as "hzk16" (made once per test binary).
const std::filesystem::path& font_dir();

// The colour index in video memory at (x, y).
int pixel(int x, int y);
// The record of the fixture glyph drawn at (x, y) in colour, or -1 when there is none.
int record_at(int x, int y, int color);
// Whether any pixel of the rectangle has the colour.
bool any_pixel(int x1, int y1, int x2, int y2, int color);

void move(int x, int y);
void press(); // the left button
void release();
void tap();                    // a press and its release before any program looks
void release_at(int x, int y); // a move and the release together, before any program looks
void key(std::uint16_t code);
int keys_waiting();
int hidden_depth(); // how many hides of the pointer are not yet matched by a show

// What a table of clicks does between the steps of the objects it watches: the mouse and keys of
// the machine, the watched object's step, and Other, the step of another object of the window
// (which reads the driver's records as the player's buttons do).  Each act has a point: where
// to move or release, or the key's code in x.
enum class Act { Move, Press, Release, ReleaseAt, Tap, ResetDriver, Key, Other, Step };
using Acts = std::vector<std::pair<Act, std::pair<int, int>>>;
void play(const Acts& acts, const std::function<void()>& step, const std::function<void()>& other);

// A test with the application started (graphics, mouse, font) and, when painted, its window.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<MApp> app;
};

} // namespace fixture
