// One database as the store's writer and readers use it: every call is one statement or one
// transaction, and a call that fails leaves the database as it was.  Callers hold the store's
// lock around each call.
#pragma once
#include "zelvane/results.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::results {

class Backend {
  public:
    using Row = std::vector<std::string>;
    virtual ~Backend() = default;
    // Connects (again) when it is not connected; false with why.
    virtual bool ready(std::string* error) = 0;

    // Each written once: a second write of the same id changes nothing.
    bool write(const LessonRecord& record, std::string* error);
    bool write(const TestRecord& record, std::string* error);
    // This server's seats replace those it wrote before, all in one transaction.
    bool write_seats(const std::string& server, const std::vector<SeatRecord>& seats, std::string* error);
    // Every server's seats written at fresh_since or later.
    std::optional<std::vector<SeatRecord>> seats(std::int64_t fresh_since, std::string* error);
    std::optional<std::vector<LessonRecord>> lessons(std::string* error);
    std::optional<std::vector<TestRecord>> tests(std::string* error);

  protected:
    // What each database does its own way: a statement without parameters or rows, one with
    // parameters (all text), one that returns rows of text, and the start of a transaction that
    // writes.
    virtual bool exec(const char* sql, std::string* error) = 0;
    virtual bool run(const char* sql, const std::vector<std::string>& values, std::string* error) = 0;
    virtual std::optional<std::vector<Row>> rows(const char* sql, const std::vector<std::string>& values,
                                                 std::string* error) = 0;
    virtual const char* begin_writing() const = 0;
};

std::unique_ptr<Backend> sqlite_backend(const std::string& path, std::string* error);
std::unique_ptr<Backend> postgres_backend(const std::string& uri, int connect_timeout_seconds);

// The tables, the same words for both databases.
inline constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS lesson_results (id TEXT PRIMARY KEY, server TEXT NOT NULL, seat TEXT NOT NULL, "
    "name TEXT NOT NULL, lesson TEXT NOT NULL, screens_seen INTEGER NOT NULL, screens INTEGER NOT NULL, "
    "finished INTEGER NOT NULL, seconds DOUBLE PRECISION NOT NULL, ended_at BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS test_results (id TEXT PRIMARY KEY, server TEXT NOT NULL, seat TEXT NOT NULL, "
    "name TEXT NOT NULL, score INTEGER NOT NULL, questions INTEGER NOT NULL, tries INTEGER NOT NULL, "
    "answers TEXT NOT NULL, ended_at BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS class_seats (server TEXT NOT NULL, seat TEXT NOT NULL, name TEXT NOT NULL, "
    "progress TEXT NOT NULL, lesson TEXT NOT NULL, screen INTEGER NOT NULL, screens INTEGER NOT NULL, "
    "score INTEGER NOT NULL, since BIGINT NOT NULL, last_input BIGINT NOT NULL, updated_at BIGINT NOT NULL, "
    "PRIMARY KEY (server, seat))",
};

// Statements with their parameters as $1, $2 ... in order (both databases read them so).
inline constexpr const char* kInsertLesson =
    "INSERT INTO lesson_results (id, server, seat, name, lesson, screens_seen, screens, finished, seconds, ended_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT (id) DO NOTHING";
inline constexpr const char* kInsertTest =
    "INSERT INTO test_results (id, server, seat, name, score, questions, tries, answers, ended_at) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (id) DO NOTHING";
inline constexpr const char* kDeleteSeats = "DELETE FROM class_seats WHERE server = $1";
inline constexpr const char* kInsertSeat =
    "INSERT INTO class_seats (server, seat, name, progress, lesson, screen, screens, score, since, last_input, "
    "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)";
inline constexpr const char* kSelectSeats =
    "SELECT server, seat, name, progress, lesson, screen, screens, score, since, last_input, updated_at "
    "FROM class_seats WHERE updated_at >= $1 ORDER BY server, since, seat";
inline constexpr const char* kSelectLessons =
    "SELECT id, server, seat, name, lesson, screens_seen, screens, finished, seconds, ended_at FROM lesson_results "
    "ORDER BY ended_at, id";
inline constexpr const char* kSelectTests =
    "SELECT id, server, seat, name, score, questions, tries, answers, ended_at FROM test_results "
    "ORDER BY ended_at, id";

// A record's fields as the statements' parameters, in text, and back from a row of text.
std::vector<std::string> parameters(const LessonRecord& r);
std::vector<std::string> parameters(const TestRecord& r);
std::vector<std::string> parameters(const SeatRecord& r);
LessonRecord lesson_from(const std::vector<std::string>& row);
TestRecord test_from(const std::vector<std::string>& row);
SeatRecord seat_from(const std::vector<std::string>& row);

} // namespace zelvane::results
