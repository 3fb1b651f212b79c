// The results in PostgreSQL, through libpq: one connection, made again whenever it broke (the
// server restarted, the network went); each result its own transaction.
#include "backend.h"

#include <libpq-fe.h>

#include <string>

namespace zelvane::results {

namespace {

// Runs the store's SQL over one libpq connection. ready opens the connection or replaces a broken
// one, and has to succeed before exec and run, which use conn_ unchecked; rows calls it itself.
// Statements with values go through send, Result frees what libpq returns when the method ends,
// and fail turns a bad result into false and a sentence.
class Result {
  public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* get() const { return result_; }
    bool is(ExecStatusType status) const { return result_ && PQresultStatus(result_) == status; }

  private:
    PGresult* result_;
};

// libpq ends its messages with a line break, so "timeout\n" becomes "timeout"; breaks inside the
// text stay, and null gives an empty string.
std::string trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

class Postgres final : public Backend {
  public:
    Postgres(std::string uri, int timeout) : uri_(std::move(uri)), timeout_(std::to_string(timeout)) {}
    ~Postgres() override {
        if (conn_) PQfinish(conn_);
    }

    bool ready(std::string* error) override {
        // PQstatus tells what libpq last saw and asks the server nothing: a dropped link shows
        // once a statement has failed on it, and the next call here reconnects.
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
        if (conn_) PQfinish(conn_);
        const char* keys[] = {"dbname", "connect_timeout", "application_name", nullptr};
        const char* values[] = {uri_.c_str(), timeout_.c_str(), "zelvane-web", nullptr};
        // The 1 lets libpq expand the URI given as dbname; the timeout comes after it in the list
        // and so overrides one in the URI.
        conn_ = PQconnectdbParams(keys, values, 1);
        // A failed attempt still leaves a PGconn, which holds the message; the next call or the
        // destructor frees it.
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            if (error) *error = conn_ ? trimmed(PQerrorMessage(conn_)) : "no memory for a connection";
            return false;
        }
        // the server's notices ("already exists, skipping") are no news for the log
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        for (const char* table : kSchema)
            if (!exec(table, error)) return false;
        return true;
    }

  protected:
    bool exec(const char* sql, std::string* error) override {
        Result result(PQexec(conn_, sql));
        return result.is(PGRES_COMMAND_OK) || fail(result, error);
    }

    bool run(const char* sql, const std::vector<std::string>& values, std::string* error) override {
        Result result(send(sql, values));
        return result.is(PGRES_COMMAND_OK) || fail(result, error);
    }

    std::optional<std::vector<Row>> rows(const char* sql, const std::vector<std::string>& values,
                                         std::string* error) override {
        if (!ready(error)) return std::nullopt;
        Result result(send(sql, values));
        if (!result.is(PGRES_TUPLES_OK)) {
            fail(result, error);
            return std::nullopt;
        }
        std::vector<Row> rows(std::size_t(PQntuples(result.get())));
        for (int r = 0; r < PQntuples(result.get()); ++r)
            for (int c = 0; c < PQnfields(result.get()); ++c)
                rows[std::size_t(r)].emplace_back(PQgetvalue(result.get(), r, c),
                                                  std::size_t(PQgetlength(result.get(), r, c)));
        return rows;
    }

    const char* begin_writing() const override { return "BEGIN"; }

  private:
    bool fail(const Result& result, std::string* error) {
        if (error)
            *error = trimmed(result.get() && PQresultErrorMessage(result.get())[0] ? PQresultErrorMessage(result.get())
                                                                                   : PQerrorMessage(conn_));
        return false;
    }

    // The pointers borrow from values, which outlives the call. No types are given, so the server
    // infers them from the columns and takes "7" for an INTEGER; the last 0 asks for rows as text.
    PGresult* send(const char* sql, const std::vector<std::string>& values) {
        std::vector<const char*> pointers;
        for (const std::string& v : values)
            pointers.push_back(v.c_str());
        return PQexecParams(conn_, sql, int(values.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
    }

    std::string uri_, timeout_;
    PGconn* conn_ = nullptr;
};

} // namespace

// Makes no connection yet: the first ready does, so an unreachable server still yields a backend.
std::unique_ptr<Backend> postgres_backend(const std::string& uri, int connect_timeout_seconds) {
    return std::make_unique<Postgres>(uri, connect_timeout_seconds);
}

} // namespace zelvane::results
