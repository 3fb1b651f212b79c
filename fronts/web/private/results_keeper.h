// What the server asks of the results it keeps: each second a look at every seat (a lesson that
// ended or a test that was done since the last look becomes a result; the seats' live state goes
// to the database for the other servers of the class), a last look at a session before it goes,
// and for the teacher's page the database's state, the whole class and the results as CSV.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "teacher_class.h"
#include "teacher_desk.h"

namespace zelvane::web {

class ResultsKeeper {
  public:
    virtual ~ResultsKeeper() = default;
    virtual void round(const std::vector<std::shared_ptr<Seat>>& seats) = 0;
    virtual void last_look(Seat& seat) = 0;
    virtual DatabaseState database() const = 0;
    // The class across every server that shares the database, this server's seats as `local`
    // has them; nothing when this server's seats are the whole class.
    virtual std::optional<ClassView> shared_class(const ClassView& local) const = 0;
    // Every result as CSV; reads the database (may block for the connect timeout).
    virtual std::optional<std::string> csv() = 0;
};

// The keeper over the results store at `where` (a SQLite file or a postgresql:// address); null
// with a sentence in *error when it cannot be opened.
std::unique_ptr<ResultsKeeper> open_results(const std::string& where, const std::string& server, std::string* error);

} // namespace zelvane::web
