// The results store of a classroom: each finished lesson and each test round a learner did, kept
// in a database (SQLite in a file, or PostgreSQL when several servers serve one class), and the
// live state of every server's seats, so that the teacher's page on any server reads the class.
// A database that is down or full costs nobody anything: results wait in memory and are written
// once it answers again.
#pragma once
#include "zelvane/progress.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::results {

// One lesson run that returned to the menu.
struct LessonRecord {
    std::string id{};     // unique: written once however often the write is tried (empty: the store makes one)
    std::string server{}; // the server of the class it ran on
    std::string seat{};   // the session on that server
    std::string name{};   // the learner's name as typed (may be empty)
    std::string lesson{}; // "open", "modtour", "handson", "ending"
    int screens_seen = 0, screens = 0;
    bool finished = false;     // reached the lesson's own end
    double seconds = 0;        // time spent in it
    std::int64_t ended_at = 0; // Unix time, seconds
    bool operator==(const LessonRecord&) const = default;
};

// One round of the test, from the first question to the score.
struct TestRecord {
    std::string id{}, server{}, seat{}, name{};
    int score = 0, questions = kTestQuestions;
    int tries = 1;         // 1 the first round of the lesson, 2 after 再做一次 ...
    std::string answers{}; // a digit a question: 1 the right answer, 2-4 a wrong one, 0 unanswered
    std::int64_t ended_at = 0;
    bool operator==(const TestRecord&) const = default;
};

// One seat's live state, as its server last wrote it.
struct SeatRecord {
    std::string server{}, seat{}, name{};
    std::string progress{}; // the progress record in words (describe())
    std::string lesson{};   // "menu", "open" ..., "none"
    int screen = 0, screens = 0;
    int score = -1;              // the last test round's score; -1 none yet
    std::int64_t since = 0;      // Unix time the seat was taken
    std::int64_t last_input = 0; // Unix time of the learner's last input
    std::int64_t updated_at = 0; // Unix time its server wrote it (set by the store)
    bool operator==(const SeatRecord&) const = default;
};

// What the progress record says, as results: the lesson that ended last and the last test
// round done (the caller compares lessons_ended and tests_done to know when a new one came).
// ended_at is now; the caller fills server, seat and name.
LessonRecord lesson_record(const Progress& progress);
TestRecord test_record(const Progress& progress);
// The seat's lesson, screen, score and words from its progress record.
void fill_seat(SeatRecord& seat, const Progress& progress);

struct Options {
    int round_ms = 2000;              // how often the writer writes this server's seats and reads the class's
    std::size_t most_waiting = 20000; // results kept while the database is away; past it the oldest go
    int seat_stale_seconds = 15;      // a seat its server has not written for this long is gone
    int connect_timeout_seconds = 2;
};

class Store {
  public:
    // where: "postgresql://..." or "postgres://..." (a libpq URI) for PostgreSQL, else the path of
    // a SQLite file (made when missing, written in WAL mode).  Null with a sentence in error when
    // the file cannot be opened; an unreachable PostgreSQL is no error: results wait for it.
    static std::unique_ptr<Store> open(const std::string& where, const Options& options = {},
                                       std::string* error = nullptr);
    virtual ~Store(); // writes what still waits, as far as the database takes it within a moment

    // Queue a result for the writer thread; never blocks on the database.  One transaction each.
    virtual void add(LessonRecord record) = 0;
    virtual void add(TestRecord record) = 0;
    // This server's seats now (all of them: a seat left out is gone); the writer writes them on
    // its next round.
    virtual void publish(const std::string& server, std::vector<SeatRecord> seats) = 0;
    // Every server's seats as the writer last read them (instant, from memory).
    virtual std::vector<SeatRecord> class_seats() const = 0;

    // False while the database does not answer (or refuses writes); why, in words.
    virtual bool reachable() const = 0;
    virtual std::string trouble() const = 0;
    // Results not yet written, and those given up because too many waited.
    virtual std::size_t waiting() const = 0;
    virtual std::size_t dropped() const = 0;
    // Waits until nothing waits or timeout_ms pass; true when nothing waits.
    virtual bool flush(int timeout_ms) = 0;

    // Reads from the database (these block while it answers, at most the connect timeout when it
    // does not): every result, oldest first.  Null with error when it cannot be read.
    virtual std::optional<std::vector<LessonRecord>> lessons(std::string* error = nullptr) = 0;
    virtual std::optional<std::vector<TestRecord>> tests(std::string* error = nullptr) = 0;
};

// Both kinds of results as one CSV table for a spreadsheet: UTF-8 with a byte-order mark, a header
// row in Chinese, CRLF line ends, fields quoted where needed; a field that a spreadsheet would take
// for a formula (=, +, -, @ first) gets a leading apostrophe.
std::string to_csv(const std::vector<LessonRecord>& lessons, const std::vector<TestRecord>& tests);

} // namespace zelvane::results
