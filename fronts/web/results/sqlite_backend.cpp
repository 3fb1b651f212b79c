// The results in a SQLite file: made when missing, written in WAL mode (readers never wait for
// the writer), each result its own transaction.
#include "backend.h"

#include <sqlite3.h>

namespace zelvane::results {

namespace {

// Runs the store's SQL on one SQLite connection that stays open for the backend's whole life.
// sqlite_backend opens the file and calls prepare, which sets the journal mode and makes the
// tables before anyone gets the backend. After that run and rows each compile a Statement, bind
// its values and step it, and the Statement is finalized on every way out.
class Statement {
  public:
    // A statement that does not compile leaves the pointer null; bind checks for that before
    // anything is stepped.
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

    // Nothing to reconnect: the file was opened before this object was made.
    bool ready(std::string*) override { return true; }

    // WAL: the teacher's reads never wait for a write, nor a write for them.
    bool prepare(std::string* error) {
        bool ok = exec("PRAGMA journal_mode=WAL", error);
        for (const char* table : kSchema)
            ok = ok && exec(table, error);
        return ok;
    }

  protected:
    bool exec(const char* sql, std::string* error) override {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        return fail(error);
    }

    bool run(const char* sql, const std::vector<std::string>& values, std::string* error) override {
        Statement s(db_, sql);
        if (!bind(s, values, error)) return false;
        return sqlite3_step(s.get()) == SQLITE_DONE || fail(error);
    }

    std::optional<std::vector<Row>> rows(const char* sql, const std::vector<std::string>& values,
                                         std::string* error) override {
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
            Row& row = rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(s.get()); ++c) {
                // The text is asked for before its byte count, because that call may convert the
                // value and change its length. A NULL column becomes an empty string.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), c));
                row.emplace_back(text ? text : "", text ? std::size_t(sqlite3_column_bytes(s.get(), c)) : 0);
            }
        }
    }

    // Takes the write lock at once, so another process's write is waited for here and not met
    // halfway through the transaction.
    const char* begin_writing() const override { return "BEGIN IMMEDIATE"; }

  private:
    bool fail(std::string* error) {
        // The connection keeps only its latest error, so this has to run before another call on
        // db_.
        if (error) *error = sqlite3_errmsg(db_);
        return false;
    }

    bool bind(const Statement& s, const std::vector<std::string>& values, std::string* error) {
        if (!s.get()) return fail(error);
        // SQLite numbers parameters from 1, so values[0] goes to $1. All are bound as text, and
        // the INTEGER columns convert them when storing or comparing. SQLITE_TRANSIENT makes
        // SQLite take its own copy.
        for (std::size_t i = 0; i < values.size(); ++i)
            if (sqlite3_bind_text(s.get(), int(i + 1), values[i].data(), int(values[i].size()), SQLITE_TRANSIENT) !=
                SQLITE_OK)
                return fail(error);
        return true;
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
        // A failed open can still leave a handle to close; the message is read from it first.
        // Closing null does nothing.
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000); // another server's process on the same file holds it a moment
    auto backend = std::make_unique<Sqlite>(db);
    std::string why;
    // The backend owns db by now, so returning here closes it through the destructor.
    if (!backend->prepare(&why)) {
        if (error) *error = "cannot use the results file " + path + ": " + why;
        return nullptr;
    }
    return backend;
}

} // namespace zelvane::results
