// The store in a SQLite file: results kept across a reopen, in WAL mode, each once; two servers
// on one file see each other's seats and a seat nobody writes any more goes; a file that is no
// database is refused with a reason; results wait, bounded, while a database does not answer;
// and the results as the progress record gives them.
#include "waiting.h"
#include "zelvane/results.h"
#include "zelvane/test/case_name.h"
#include "zelvane/test/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

using namespace zelvane::results;

// The SQLite tests give each store a file in a TempDir, so no test meets another's data; the
// unanswered address needs no file, and the last test fills a Progress by hand and converts it
// without any store. The small limits of kQuick are part of what is tested: five results overrun a
// queue of 3, and a seat goes stale after 2 seconds, well inside the 10 seconds the polling
// allows. Raising them means changing the expected counts and waits too.
constexpr Options kQuick{.round_ms = 100, .most_waiting = 3, .seat_stale_seconds = 2, .connect_timeout_seconds = 1};

// Asks from a separate process, so the answer comes from the file and not from the store's own
// connection. The output keeps its newline, and 2>&1 brings a complaint of sqlite3 or of the shell
// into the failed comparison.
std::string journal_mode(const std::filesystem::path& file) {
    return results_test::command_output("sqlite3 '" + file.string() + "' 'PRAGMA journal_mode' 2>&1");
}

TEST(SqliteStore, KeepsEveryResultOnceAcrossAReopenInWalMode) {
    zelvane::test::TempDir dir("results");
    const auto file = dir.file("class.sqlite");
    // The id is fixed here, unlike in a record left for the store to number, because it is what
    // lets the second add() count as the same result. The name mixes Chinese with markup to show
    // that text comes back unchanged.
    const LessonRecord lesson{.id = "l1",
                              .server = "s",
                              .seat = "7",
                              .name = "王小明 <b>",
                              .lesson = "handson",
                              .screens_seen = 12,
                              .screens = 12,
                              .finished = true,
                              .seconds = 95.25,
                              .ended_at = 1'800'000'123};
    const TestRecord test{.id = "t1",
                          .server = "s",
                          .seat = "7",
                          .name = "王小明 <b>",
                          .score = 9,
                          .questions = 10,
                          .tries = 2,
                          .answers = "1111311111",
                          .ended_at = 1'800'000'200};
    {
        // The block ends the first store before the file is looked at, so the reopened one can
        // only know what was written to disk. Three add() calls just fit the 3 that may wait, even
        // if nothing is written between them.
        std::string error;
        auto store = Store::open(file.string(), kQuick, &error);
        ASSERT_TRUE(store) << error;
        store->add(lesson);
        store->add(lesson); // tried again after a lost answer: kept once
        store->add(test);
        ASSERT_TRUE(store->flush(5000));
        EXPECT_TRUE(store->reachable());
    }
    // WAL mode is recorded in the database file itself, so it can still be read after the store
    // has closed.
    EXPECT_EQ(journal_mode(file), "wal\n");
    std::string error;
    auto reopened = Store::open(file.string(), kQuick, &error);
    ASSERT_TRUE(reopened) << error;
    const auto lessons = reopened->lessons(&error);
    ASSERT_TRUE(lessons) << error;
    EXPECT_EQ(*lessons, std::vector<LessonRecord>{lesson});
    const auto tests = reopened->tests(&error);
    ASSERT_TRUE(tests) << error;
    EXPECT_EQ(*tests, std::vector<TestRecord>{test});
}

TEST(SqliteStore, TwoServersOnOneFileSeeTheClassAndASeatNoLongerWrittenGoes) {
    zelvane::test::TempDir dir("results");
    const std::string file = dir.file("class.sqlite").string();
    std::string error;
    auto first = Store::open(file, kQuick, &error);
    auto second = Store::open(file, kQuick, &error);
    ASSERT_TRUE(first && second) << error;
    // Both servers use seat "1" on purpose: were seats told apart by seat alone, one would
    // overwrite the other and the count would never reach 2.
    first->publish("一号机", {{.seat = "1", .name = "a", .progress = "menu", .lesson = "menu"}});
    second->publish("二号机", {{.seat = "1", .name = "b", .progress = "open 3/14", .lesson = "open", .screen = 3}});
    ASSERT_TRUE(results_test::eventually([&] { return first->class_seats().size() == 2; }, std::chrono::seconds(10)));
    const auto seats = first->class_seats();
    EXPECT_EQ(seats[1].server, "二号机"); // in the order of the servers
    EXPECT_EQ(seats[1].screen, 3);
    EXPECT_GT(seats[1].updated_at, 0);

    second.reset(); // that server stopped: its seat is gone once it is stale
    EXPECT_TRUE(results_test::eventually([&] { return first->class_seats().size() == 1; }, std::chrono::seconds(10)));
}

// Each case makes its path in the folder it is given; the lambdas capture nothing, which is what
// lets them convert to a plain function pointer.
struct RefusedCase {
    const char* name;
    std::string (*make)(const zelvane::test::TempDir&);
};

TEST(SqliteStore, WhatIsNoDatabaseIsRefusedWithAReason) {
    const RefusedCase cases[] = {
        {"a text file",
         [](const zelvane::test::TempDir& d) { return d.write("notes.txt", "not a database").string(); }},
        {"a folder", [](const zelvane::test::TempDir& d) { return d.path().string(); }},
        {"a missing folder", [](const zelvane::test::TempDir& d) { return (d.path() / "no" / "x.sqlite").string(); }},
    };
    for (const RefusedCase& c : cases) {
        zelvane::test::TempDir dir("results");
        std::string error;
        EXPECT_FALSE(Store::open(c.make(dir), kQuick, &error)) << c.name;
        // The wording is checked as well as the refusal, so an error that does not speak of the
        // results file fails the case.
        EXPECT_NE(error.find("results file"), std::string::npos) << c.name << ": " << error;
    }
}

TEST(UnansweringStore, ResultsWaitBoundedAndTheStoreSaysItCannotReachTheDatabase) {
    // a loopback port where nothing listens
    auto store = Store::open("postgresql://nobody@127.0.0.1:1/class", kQuick);
    // A server that does not answer is treated unlike a bad file: open() still gives a store,
    // which can hold results until the database is there.
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->reachable());
    EXPECT_FALSE(store->trouble().empty());
    for (int n = 0; n < 5; ++n)
        store->add(LessonRecord{.name = std::to_string(n)});
    // Five results against most_waiting = 3 leave 3 waiting and 2 counted as dropped; which two
    // went is not checked.
    EXPECT_EQ(store->waiting(), 3u);
    EXPECT_EQ(store->dropped(), 2u);
    // With nothing to write to, flush() has to give up and return false instead of blocking for
    // good.
    EXPECT_FALSE(store->flush(300));
    std::string error;
    EXPECT_FALSE(store->tests(&error));
    EXPECT_FALSE(error.empty());
}

TEST(ResultsFromTheRecord, TheLastLessonAndTheLastTestRound) {
    zelvane::Progress p{};
    p.lessons_ended = 1;
    p.last_lesson = {.lesson = zelvane::Lesson::Open,
                     .finished = 1,
                     .box_drawn = 0,
                     .thickness_drawn = 0,
                     .screen = 14,
                     .screens = 14,
                     .seen = 14,
                     .tries = 0,
                     .wrong = 3,
                     .tests = 0,
                     .started_ns = 1'000'000'000,
                     .ended_ns = 31'500'000'000};
    p.tests_done = 1;
    // The figures agree with each other: ten answers, of which the third (3) and the seventh (4)
    // are not 1, leave 8 right. The record joins them into one string, a digit for each question.
    p.last_test_round = {.round = 2, .answered = 10, .right = 8, .done = 1, .answers = {1, 1, 3, 1, 1, 1, 4, 1, 1, 1}};
    const LessonRecord lesson = lesson_record(p);
    EXPECT_EQ(lesson.lesson, "open");
    EXPECT_EQ(lesson.screens_seen, 14);
    EXPECT_TRUE(lesson.finished);
    // From 1'000'000'000 to 31'500'000'000 ns is 30.5 seconds.
    EXPECT_DOUBLE_EQ(lesson.seconds, 30.5);
    EXPECT_GT(lesson.ended_at, 0);
    const TestRecord test = test_record(p);
    EXPECT_EQ(test.score, 8);
    EXPECT_EQ(test.tries, 2);
    EXPECT_EQ(test.answers, "1131114111");

    // The last lesson is still Open in the record, so this shows that the menu goes before it in
    // the seat, while the score of the last test round stays.
    p.menu = 1;
    SeatRecord seat;
    fill_seat(seat, p);
    EXPECT_EQ(seat.lesson, "menu");
    EXPECT_EQ(seat.progress, "menu");
    EXPECT_EQ(seat.score, 8);
}

} // namespace
