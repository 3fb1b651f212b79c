// The store on a real PostgreSQL server started by the test: results written while the server is
// away for twenty seconds are all there once it is back, each once; two servers of a class see
// each other's seats and results.  Skipped, with the reason, where no server can be started.
#include "postgres_server.h"
#include "waiting.h"
#include "zelvane/results.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace {

using namespace zelvane::results;
using Clock = std::chrono::steady_clock;

// Results go to a Store by add(), which may leave them waiting, so flush() comes between the last
// add() and the reading back. Stores are locals of the test bodies and so are destroyed before the
// fixture's server. Expected records are kept in the order of adding with their ids empty, and
// what is read is compared once without_ids has taken its ids off. Seats go another way: publish()
// gives a server's list, and class_seats() is polled until it shows.
constexpr Options kQuick{.round_ms = 200, .most_waiting = 1000, .seat_stale_seconds = 5, .connect_timeout_seconds = 2};

// Values change with n so that a lost, repeated or swapped record breaks the comparison:
// lesson(37) has screens_seen 1, finished false and 97.5 seconds. Halves are exact in binary, so
// seconds can be compared for equality after the trip through the database.
LessonRecord lesson(int n) {
    return {.id = {},
            .server = "一号机",
            .seat = "seat-" + std::to_string(n),
            .name = "王小明" + std::to_string(n),
            .lesson = "modtour",
            .screens_seen = n % 36,
            .screens = 35,
            .finished = n % 2 == 0,
            .seconds = 60.5 + n,
            .ended_at = 1'800'000'000 + n};
}

TestRecord test(int n) {
    return {.id = {},
            .server = "一号机",
            .seat = "seat-" + std::to_string(n),
            .name = "李雷" + std::to_string(n),
            .score = n % 11,
            .questions = 10,
            .tries = 1 + n % 3,
            .answers = "1121111131",
            .ended_at = 1'800'000'000 + n};
}

// Works on a copy, so the caller's list keeps its ids. The set belongs to the caller and grows
// over several calls; a repeated id leaves it smaller than the number of records.
template <typename Record> std::vector<Record> without_ids(std::vector<Record> records, std::set<std::string>& ids) {
    for (Record& r : records) {
        ids.insert(r.id);
        r.id.clear();
    }
    return records;
}

class PostgresStore : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        server = results_test::PostgresServer::start(&why);
        // GTEST_SKIP returns from here and keeps the test body from running, so the bodies use
        // server without a null check.
        if (!server) GTEST_SKIP() << "no PostgreSQL for this test: " << why;
    }
    std::unique_ptr<results_test::PostgresServer> server;
};

TEST_F(PostgresStore, ResultsMadeWhileTheServerIsAwayTwentySecondsAreAllKeptOnce) {
    std::string error;
    auto store = Store::open(server->uri(), kQuick, &error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->reachable()) << store->trouble();
    std::vector<LessonRecord> lessons;
    std::vector<TestRecord> tests;
    for (int n = 0; n < 3; ++n) {
        lessons.push_back(lesson(n));
        store->add(lessons.back());
    }
    ASSERT_TRUE(store->flush(10000));

    ASSERT_TRUE(server->stop());
    const auto back_at = Clock::now() + std::chrono::seconds(20);
    // One lesson and one test each half second make about 80 records in twenty seconds, far below
    // the 1000 that may wait, so none may be dropped.
    for (int n = 3; Clock::now() < back_at; ++n) {
        lessons.push_back(lesson(n));
        store->add(lessons.back());
        tests.push_back(test(n));
        store->add(tests.back());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_FALSE(store->reachable());
    EXPECT_FALSE(store->trouble().empty());
    EXPECT_GT(store->waiting(), 0u);
    std::string unread;
    // A failed read has to differ from a class without results: it gives no list and a reason, not
    // an empty list.
    EXPECT_FALSE(store->lessons(&unread));
    EXPECT_FALSE(unread.empty());

    ASSERT_TRUE(server->start_again());
    ASSERT_TRUE(store->flush(30000)) << store->waiting() << " still waiting: " << store->trouble();
    EXPECT_TRUE(store->reachable());
    EXPECT_EQ(store->dropped(), 0u);

    std::set<std::string> ids;
    const auto kept_lessons = store->lessons(&error);
    ASSERT_TRUE(kept_lessons) << error;
    // Vectors compare element by element, so the order of adding must hold too, with the three
    // lessons flushed before the stop in front.
    EXPECT_EQ(without_ids(*kept_lessons, ids), lessons);
    const auto kept_tests = store->tests(&error);
    ASSERT_TRUE(kept_tests) << error;
    EXPECT_EQ(without_ids(*kept_tests, ids), tests);
    EXPECT_EQ(ids.size(), lessons.size() + tests.size()) << "an id made twice";
}

TEST_F(PostgresStore, TwoServersOfAClassSeeEachOthersSeatsAndResults) {
    std::string error;
    auto first = Store::open(server->uri(), kQuick, &error);
    auto second = Store::open(server->uri(), kQuick, &error);
    ASSERT_TRUE(first && second) << error;

    first->publish("一号机", {{.seat = "a", .name = "甲", .progress = "modtour 5/35", .lesson = "modtour"}});
    second->publish("二号机", {{.seat = "b", .name = "乙", .progress = "menu", .lesson = "menu"},
                               {.seat = "c", .name = "丙", .progress = "ending 3/10 round 1", .lesson = "ending"}});
    // Both stores are asked, each until the one seat and the two add up to 3, since a published
    // list need not show at once.
    for (Store* store : {first.get(), second.get()})
        EXPECT_TRUE(
            results_test::eventually([store] { return store->class_seats().size() == 3; }, std::chrono::seconds(10)));
    const std::vector<SeatRecord> seen = first->class_seats();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].server, "一号机");
    EXPECT_EQ(seen[0].progress, "modtour 5/35");
    EXPECT_EQ(seen[2].name, "丙");

    second->publish("二号机", {}); // both learners left
    EXPECT_TRUE(results_test::eventually([&] { return first->class_seats().size() == 1; }, std::chrono::seconds(10)));

    first->add(lesson(7));
    ASSERT_TRUE(first->flush(10000));
    const auto read = second->lessons(&error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].name, "王小明7");
}

} // namespace
