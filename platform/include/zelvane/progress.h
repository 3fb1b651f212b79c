// The progress record: a small device of ours in the machine, beside the sound card.  The
// launcher, the lessons and the player write where the learner is (which lesson, which screen of
// how many, the test's answers and score); nothing they show or play depends on it.  The fronts
// read it: the driver waits on it, the web front shows it to the teacher and keeps results.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvane {

struct Machine;

// The launcher's four lessons, in the menu's order.
enum class Lesson : std::uint8_t { NoLesson = 0, Open = 1, Modtour = 2, Handson = 3, Ending = 4 };
inline constexpr int kTestQuestions = 10;
inline constexpr std::size_t kPlayingNameBytes = 64;

// One run of a lesson, from the launcher's start of it (or the lesson's first screen when it runs
// on its own) to its return.
struct LessonRun {
    Lesson lesson;                // NoLesson: no lesson under way
    std::uint8_t finished;        // 1 once the lesson reached its own end (not left by Esc or 退出)
    std::uint8_t box_drawn;       // handson: 1 once the box is drawn
    std::uint8_t thickness_drawn; // handson: 1 once the thickness line is drawn
    std::uint16_t screen;         // the screen shown now, from 1 (0 before the first)
    std::uint16_t screens;        // how many it has: open 14 tasks, modtour 35, handson 12 captions, ending 10
    std::uint16_t seen;           // the furthest screen reached
    std::uint16_t tries;          // open: wrong clicks on this task
    std::uint16_t wrong;          // open: wrong clicks in the whole run
    std::uint16_t tests;          // ending: rounds of the test begun (1 the first time)
    std::int64_t started_ns;      // steady clock (CLOCK_MONOTONIC) when the run began
    std::int64_t ended_ns;        // steady clock when it returned (0 while under way)
};

// One round of the test.  answers[q] is 0 while question q + 1 is unanswered, else 1 + the
// chosen answer's place in the question's own list, whose first answer is the right one.
struct TestRound {
    std::uint16_t round;    // 1 the first time, 2 after 再做一次 ...: the tries
    std::uint16_t answered; // questions answered so far
    std::uint16_t right;    // of them right
    std::uint8_t done;      // 1 once the score is shown
    std::array<std::uint8_t, kTestQuestions> answers;
};

// What the record holds, as a front reads it (a plain copy).
struct Progress {
    std::uint32_t changes;           // bumped by every write; even
    std::uint8_t menu;               // 1 while the launcher's menu is shown
    LessonRun now;                   // the lesson under way
    TestRound test;                  // the test round under way (or the last one of this run)
    char playing[kPlayingNameBytes]; // the player's file while it plays, else empty
    // The last results, each with how many came so far, so that a front that looks now and then
    // misses none of them as long as it looks once between two of them.
    std::uint32_t lessons_ended;
    LessonRun last_lesson;
    TestRound last_test_round;
    std::uint32_t tests_done;
};

// The device as it lies in the machine: the record behind a sequence word (odd while a write is
// under way; the fronts wait on it as a futex).
struct ProgressDevice {
    std::atomic<std::uint32_t> seq;
    Progress record;
};

// ---- The writers' side: the programs.  Each is a few stores into the machine of this process and
// a wake of the fronts; none draws, waits or changes what a program does.  Without a machine, or
// with ZELVANE_PROGRESS=off in the environment (for comparing a session without the record),
// they do nothing.

void progress_menu();                                         // the launcher's menu is shown
void progress_lesson_started(Lesson lesson);                  // the launcher starts a lesson
void progress_lesson_ended();                                 // the lesson returned to the launcher
void progress_screen(Lesson lesson, int screen, int screens); // a lesson shows its screen n of N
void progress_lesson_finished();                              // the lesson reached its own end
void progress_wrong_try();                                    // open: a click that was not on the part
void progress_box_drawn();                                    // handson
void progress_thickness_drawn();                              // handson
void progress_playing(const char* file);                      // the player starts playing file; null: it stopped
void progress_test_round();                                   // ending: a round of the ten questions begins
void progress_answer(int question, int chosen);               // ending: question 1..10 answered, chosen 0 = right
void progress_test_done();                                    // ending: the score is shown

// ---- The fronts' side.

// A settled copy of the record; nullopt only while a writer that died in the middle of a write
// left it half written (the next write mends it).
std::optional<Progress> read_progress(Machine& m);
// The change counter: differs after every write.
std::uint32_t progress_changes(Machine& m);
// Sleeps until the change counter differs from seen or timeout_ms pass; returns it then.
std::uint32_t wait_progress_change(Machine& m, std::uint32_t seen, int timeout_ms);

// "open", "modtour", "handson", "ending"; "none" for Lesson::NoLesson.
const char* lesson_name(Lesson lesson);
// The record in one line of words, as the driver prints and matches it:
//   menu | none | modtour 5/35 | open 3/14 wrong 2 | handson 8/12 box |
//   handson 12/12 box thickness playing 3d.FLI | ending 4/10 round 1 right 2 wrong 1 |
//   ending 10/10 round 2 score 7/10 | ... finished
std::string describe(const Progress& progress);
// Whether text names the record: the description itself or its first words.
bool progress_matches(const Progress& progress, std::string_view text);

} // namespace zelvane
