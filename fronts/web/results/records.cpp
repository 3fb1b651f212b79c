// Results as the progress record gives them, and as rows of text for the databases.
#include "backend.h"
#include "zelvane/machine.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace zelvane::results {

namespace {

// Carries results between three forms. lesson_record, test_record and fill_seat copy the learner's
// progress into records, parameters turns a record into text for the INSERT statements, and the
// _from functions rebuild it from a selected row. Text is matched to columns by position alone, so
// each list here has to keep the order of its statements in backend.h.
std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Stops at the first character that does not belong to the number: "12.5" gives 12. Text that
// starts with no number, or with one too large for 64 bits, leaves the 0.
std::int64_t integer(const std::string& text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

int small(const std::string& text) {
    return static_cast<int>(integer(text));
}

// Three decimals keep milliseconds: 12.3456 becomes "12.346".
std::string text(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

} // namespace

LessonRecord lesson_record(const Progress& progress) {
    const LessonRun& run = progress.last_lesson;
    LessonRecord r;
    r.lesson = lesson_name(run.lesson);
    r.screens_seen = run.seen;
    r.screens = run.screens;
    r.finished = run.finished != 0;
    // Nanoseconds to seconds: a run from 2,000,000,000 to 5,500,000,000 gives 3.5. A run whose end
    // is not after its start counts as 0.
    r.seconds = run.ended_ns > run.started_ns ? double(run.ended_ns - run.started_ns) / 1e9 : 0.0;
    r.ended_at = unix_now();
    return r;
}

TestRecord test_record(const Progress& progress) {
    const TestRound& round = progress.last_test_round;
    TestRecord r;
    r.score = round.right;
    r.questions = kTestQuestions;
    r.tries = round.round;
    // One character a question, so a place in the string is the question's place: 1, 0, 3 gives
    // "103". Anything above 9 becomes '9', since a second digit would shift the rest.
    for (std::uint8_t answer : round.answers)
        r.answers += static_cast<char>('0' + (answer > 9 ? 9 : answer));
    r.ended_at = unix_now();
    return r;
}

void fill_seat(SeatRecord& seat, const Progress& progress) {
    seat.progress = describe(progress);
    seat.lesson = progress.menu ? "menu" : lesson_name(progress.now.lesson);
    seat.screen = progress.now.screen;
    seat.screens = progress.now.screens;
    // Until a round is done the score is left alone, so a new SeatRecord keeps its -1 and a real
    // score of 0 stays distinct from none.
    if (progress.tests_done) seat.score = progress.last_test_round.right;
}

std::vector<std::string> parameters(const LessonRecord& r) {
    return {r.id,
            r.server,
            r.seat,
            r.name,
            r.lesson,
            std::to_string(r.screens_seen),
            std::to_string(r.screens),
            r.finished ? "1" : "0",
            text(r.seconds),
            std::to_string(r.ended_at)};
}

std::vector<std::string> parameters(const TestRecord& r) {
    return {r.id,
            r.server,
            r.seat,
            r.name,
            std::to_string(r.score),
            std::to_string(r.questions),
            std::to_string(r.tries),
            r.answers,
            std::to_string(r.ended_at)};
}

// A seat has no id: server and seat together are its key, and updated_at goes last, as $11.
std::vector<std::string> parameters(const SeatRecord& r) {
    return {r.server,
            r.seat,
            r.name,
            r.progress,
            r.lesson,
            std::to_string(r.screen),
            std::to_string(r.screens),
            std::to_string(r.score),
            std::to_string(r.since),
            std::to_string(r.last_input),
            std::to_string(r.updated_at)};
}

// Reads the columns as kSelectLessons lists them. A row of fewer than ten gives a default record,
// with an empty id, instead of reading past its end.
LessonRecord lesson_from(const std::vector<std::string>& row) {
    LessonRecord r;
    if (row.size() < 10) return r;
    r.id = row[0], r.server = row[1], r.seat = row[2], r.name = row[3], r.lesson = row[4];
    r.screens_seen = small(row[5]);
    r.screens = small(row[6]);
    r.finished = small(row[7]) != 0;
    r.seconds = std::strtod(row[8].c_str(), nullptr);
    r.ended_at = integer(row[9]);
    return r;
}

TestRecord test_from(const std::vector<std::string>& row) {
    TestRecord r;
    if (row.size() < 9) return r;
    r.id = row[0], r.server = row[1], r.seat = row[2], r.name = row[3];
    r.score = small(row[4]);
    r.questions = small(row[5]);
    r.tries = small(row[6]);
    r.answers = row[7];
    r.ended_at = integer(row[8]);
    return r;
}

SeatRecord seat_from(const std::vector<std::string>& row) {
    SeatRecord r;
    if (row.size() < 11) return r;
    r.server = row[0], r.seat = row[1], r.name = row[2], r.progress = row[3], r.lesson = row[4];
    r.screen = small(row[5]);
    r.screens = small(row[6]);
    r.score = small(row[7]);
    r.since = integer(row[8]);
    r.last_input = integer(row[9]);
    r.updated_at = integer(row[10]);
    return r;
}

} // namespace zelvane::results
