// The results in a SQLite file: made when missing, written in WAL mode (readers never wait for
// the writer), each result its own transaction.
#include "backend.h"

#include <sqlite3.h>

namespace zelvane::results {

namespace {

class Statement {
  public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return statement_; }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

class Sqlite final : public Backend {
  public:
    explicit Sqlite(sqlite3* db) : db_(db) {}
    ~Sqlite() override { sqlite3_close_v2(db_); }

    bool ready(std::string*) override { return true; }

    bool write(const LessonRecord& r, std::string* error) override { return run(kInsertLesson, parameters(r), error); }
    bool write(const TestRecord& r, std::string* error) override { return run(kInsertTest, parameters(r), error); }

    bool write_seats(const std::string& server, const std::vector<SeatRecord>& seats, std::string* error) override {
        if (!exec("BEGIN IMMEDIATE", error)) return false;
        bool ok = run(kDeleteSeats, {server}, error);
        for (const SeatRecord& seat : seats)
            ok = ok && run(kInsertSeat, parameters(seat), error);
        if (ok && exec("COMMIT", error)) return true;
        exec("ROLLBACK", nullptr);
        return false;
    }

    std::optional<std::vector<SeatRecord>> seats(std::int64_t fresh_since, std::string* error) override {
        return select(kSelectSeats, {std::to_string(fresh_since)}, seat_from, error);
    }
    std::optional<std::vector<LessonRecord>> lessons(std::string* error) override {
        return select(kSelectLessons, {}, lesson_from, error);
    }
    std::optional<std::vector<TestRecord>> tests(std::string* error) override {
        return select(kSelectTests, {}, test_from, error);
    }

    bool exec(const char* sql, std::string* error) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        if (error) *error = sqlite3_errmsg(db_);
        return false;
    }

  private:
    bool fail(std::string* error) {
        if (error) *error = sqlite3_errmsg(db_);
        return false;
    }

    bool bind(const Statement& s, const std::vector<std::string>& values, std::string* error) {
        if (!s.get()) return fail(error);
        for (std::size_t i = 0; i < values.size(); ++i)
            if (sqlite3_bind_text(s.get(), int(i + 1), values[i].data(), int(values[i].size()), SQLITE_TRANSIENT) !=
                SQLITE_OK)
                return fail(error);
        return true;
    }

    bool run(const char* sql, const std::vector<std::string>& values, std::string* error) {
        Statement s(db_, sql);
        if (!bind(s, values, error)) return false;
        return sqlite3_step(s.get()) == SQLITE_DONE || fail(error);
    }

    template <typename Row>
    std::optional<std::vector<Row>> select(const char* sql, const std::vector<std::string>& values,
                                           Row (*from)(const std::vector<std::string>&), std::string* error) {
        Statement s(db_, sql);
        if (!bind(s, values, error)) return std::nullopt;
        std::vector<Row> rows;
        for (;;) {
            const int rc = sqlite3_step(s.get());
            if (rc == SQLITE_DONE) return rows;
            if (rc != SQLITE_ROW) {
                fail(error);
                return std::nullopt;
            }
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(s.get()); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), c));
                row.emplace_back(text ? text : "", text ? std::size_t(sqlite3_column_bytes(s.get(), c)) : 0);
            }
            rows.push_back(from(row));
        }
    }

    sqlite3* db_;
};

} // namespace

std::unique_ptr<Backend> sqlite_backend(const std::string& path, std::string* error) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = "cannot open the results file " + path + ": " + (db ? sqlite3_errmsg(db) : "no memory");
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000); // another server's process on the same file holds it a moment
    auto backend = std::make_unique<Sqlite>(db);
    std::string why;
    bool ok = backend->exec("PRAGMA journal_mode=WAL", &why);
    for (const char* table : kSchema)
        ok = ok && backend->exec(table, &why);
    if (!ok) {
        if (error) *error = "cannot use the results file " + path + ": " + why;
        return nullptr;
    }
    return backend;
}

} // namespace zelvane::results
