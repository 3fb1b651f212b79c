// What both databases do alike: the results and the seats as statements and rows of text.
#include "backend.h"

namespace zelvane::results {

namespace {

// Nothing in gives nothing out, so a caller can tell a query that failed from one that found no
// rows, which gives an empty vector.
template <typename Record>
std::optional<std::vector<Record>> records(std::optional<std::vector<Backend::Row>> rows,
                                           Record (*from)(const Backend::Row&)) {
    if (!rows) return std::nullopt;
    std::vector<Record> out;
    out.reserve(rows->size());
    for (const Backend::Row& row : *rows)
        out.push_back(from(row));
    return out;
}

} // namespace

bool Backend::write(const LessonRecord& record, std::string* error) {
    return run(kInsertLesson, parameters(record), error);
}

bool Backend::write(const TestRecord& record, std::string* error) {
    return run(kInsertTest, parameters(record), error);
}

// Delete and inserts share one transaction, so the new list replaces the old one whole or not at
// all; with no seats, the delete alone is committed.
bool Backend::write_seats(const std::string& server, const std::vector<SeatRecord>& seats, std::string* error) {
    if (!exec(begin_writing(), error)) return false;
    bool ok = run(kDeleteSeats, {server}, error);
    for (const SeatRecord& seat : seats) {
        std::vector<std::string> values = parameters(seat);
        values[0] = server; // every seat is the writing server's, whatever it says
        // After the first failure `ok` stays false and short-circuits the remaining inserts, so
        // *error keeps the message of the statement that failed.
        ok = ok && run(kInsertSeat, values, error);
    }
    if (ok && exec("COMMIT", error)) return true;
    // Reached when a statement or the COMMIT itself failed; the null keeps the rollback from
    // overwriting that reason.
    exec("ROLLBACK", nullptr);
    return false;
}

// The bound travels as decimal text, like the other statement parameters.
std::optional<std::vector<SeatRecord>> Backend::seats(std::int64_t fresh_since, std::string* error) {
    return records(rows(kSelectSeats, {std::to_string(fresh_since)}, error), seat_from);
}

std::optional<std::vector<LessonRecord>> Backend::lessons(std::string* error) {
    return records(rows(kSelectLessons, {}, error), lesson_from);
}

std::optional<std::vector<TestRecord>> Backend::tests(std::string* error) {
    return records(rows(kSelectTests, {}, error), test_from);
}

} // namespace zelvane::results
