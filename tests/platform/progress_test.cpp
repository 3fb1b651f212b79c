// The progress record's own edges: a writer that died in the middle of a write, a front that
// waits for a change, answers outside the test, a long file name, a lesson run on its own.  The
// record along each lesson's road is the road's test.
#include "machine_fixture.h"
#include "zelvane/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using zelvane::Lesson;

// Writes the progress record through the calls a lesson makes and reads it back from the machine
// as a front would. The record is guarded by a sequence number, odd during a write and even when
// complete, which also serves as the value a waiting front compares.
class ProgressRecord : public zelvane::testing::MachineTest {
  protected:
    // A missing record fails the test but yields an empty one, so the caller's checks go on
    // without touching an empty optional.
    zelvane::Progress read() {
        auto p = zelvane::read_progress(m());
        EXPECT_TRUE(p);
        return p ? *p : zelvane::Progress{};
    }
};

TEST_F(ProgressRecord, AWriterKilledInTheMiddleOfAWriteIsMendedByTheNext) {
    zelvane::progress_screen(Lesson::Modtour, 3, 35);
    const std::uint32_t before = zelvane::progress_changes(m());
    // The number is even after a finished write, so one more makes it odd and readers get no
    // record.
    m().hardware.progress.seq.store(before + 1); // the word a writer leaves when it dies mid-write
    EXPECT_FALSE(zelvane::read_progress(m()));

    zelvane::progress_screen(Lesson::Modtour, 4, 35);
    EXPECT_EQ(describe(read()), "modtour 4/35");
    EXPECT_EQ(zelvane::progress_changes(m()) % 2, 0u);
    // Coming back to the old number would hide the new record from a front still waiting on it.
    EXPECT_NE(zelvane::progress_changes(m()), before);
}

TEST_F(ProgressRecord, AFrontWaitingForAChangeWakesWhenOneIsWritten) {
    const std::uint32_t seen = zelvane::progress_changes(m());
    EXPECT_EQ(zelvane::wait_progress_change(m(), seen, 20), seen); // nothing written: the time passes
    std::thread writer([] {
        // The delay gives the main thread time to be waiting already when the write comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        zelvane::progress_menu();
    });
    const auto start = std::chrono::steady_clock::now();
    const std::uint32_t now = zelvane::wait_progress_change(m(), seen, 10000);
    writer.join();
    EXPECT_NE(now, seen);
    // The wait could last 10 seconds, so returning within 5 shows that the write woke it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(describe(read()), "menu");
}

TEST_F(ProgressRecord, AnswersOutsideTheTestAreNotKeptAndAnAnswerChangedCountsOnce) {
    zelvane::progress_test_round();
    // Questions run from 1 to 10, so these fall just outside at both ends; below, 5000 is no valid
    // choice.
    for (int question : {0, 11, -1})
        zelvane::progress_answer(question, 0);
    zelvane::progress_answer(1, 5000);
    EXPECT_EQ(read().test.answered, 0);

    zelvane::progress_answer(1, 2);
    zelvane::progress_answer(1, 2);
    const zelvane::Progress p = read();
    EXPECT_EQ(p.test.answered, 1);
    // Question 1 is kept at index 0 and its choice 2 as 3, one higher. Giving the same answer
    // twice still counts as one.
    EXPECT_EQ(p.test.answers[0], 3);
    EXPECT_EQ(p.test.right, 0);
}

TEST_F(ProgressRecord, ALongFileNameIsCutAndTheRecordStaysOneLine) {
    const std::string name(200, 'x');
    zelvane::progress_playing(name.c_str());
    const std::string text = describe(read());
    // The size includes the closing zero, so one character fewer fits.
    EXPECT_EQ(text, "playing " + std::string(zelvane::kPlayingNameBytes - 1, 'x'));
    zelvane::progress_playing(nullptr);
    EXPECT_EQ(describe(read()), "none");
}

TEST_F(ProgressRecord, TheTestRunOnItsOwnBeginsItsRunWithItsFirstRound) {
    zelvane::progress_test_round();
    // The round began before this screen was reported, and the screen must not wipe it.
    zelvane::progress_screen(Lesson::Ending, 1, 10);
    zelvane::progress_answer(1, 0);
    EXPECT_EQ(describe(read()), "ending 1/10 round 1 right 1 wrong 0");
}

TEST(ProgressWords, MatchWholeWordsOnly) {
    zelvane::Progress p{};
    p.now.lesson = Lesson::Open;
    p.now.screen = 12;
    p.now.screens = 14;
    p.now.tries = 2;
    for (const char* yes : {"open", "open 12/14", "open 12/14 wrong 2"})
        EXPECT_TRUE(zelvane::progress_matches(p, yes)) << yes;
    // "open 1" begins the text "open 12/14" but stops inside a word, so it must not match; neither
    // may an empty string or words beyond the record's end.
    for (const char* no : {"open 1", "open 12/1", "", "ope", "open 12/14 wrong 2 x"})
        EXPECT_FALSE(zelvane::progress_matches(p, no)) << no;
}

} // namespace
