// The teacher's side of the server: /teacher and what lies under it, open to the key's holder
// alone.  The page (files compiled in), the class's live view and thumbnails over /teacher/ws,
// one screen to watch over /teacher/watch, a session ended by POST /teacher/end, the class as
// JSON for tools (/teacher/class.json) and the results as CSV.  Nothing the teacher's page sends ever reaches a
// session's machine.
#pragma once
#include "beast_names.h"
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "page.h"
#include "teacher_class.h"
#include "zelvane/machine.h"

namespace zelvane::web {

// What the teacher sees of one seat of this server, and may do to it.
class Seat {
  public:
    virtual ~Seat() = default;
    virtual int number() const = 0;
    virtual const std::string& learner() const = 0;
    virtual std::chrono::system_clock::time_point since() const = 0;
    virtual std::chrono::system_clock::time_point last_input() const = 0;
    virtual Machine& machine() = 0;
    virtual bool over() const = 0;
    // Ends the session; its page says that the teacher ended the lesson.
    virtual void end_by_teacher() = 0;
};

// What the desk asks of the server it sits in.
struct Classroom {
    std::string server;                                        // this server's name
    std::function<std::vector<std::shared_ptr<Seat>>()> seats; // this server's seats now
    // The state of the results database (none without one).
    std::function<DatabaseState()> database;
    // The whole class when several servers share one through the results database, this
    // server's own rows as `local` has them; nothing when this server's seats are the class.
    std::function<std::optional<ClassView>(const ClassView& local)> shared_class;
    // The results as CSV (UTF-8 with its byte-order mark), or nothing without a results store.
    std::function<std::optional<std::string>()> results_csv;
    // Where the learner of a seat is: fills the lesson, screen and score of its row.
    std::function<void(Seat&, SeatRow&)> progress;
};

// The files of the teacher's page, compiled in.
std::span<const PageFile> teacher_files();

class TeacherDesk {
  public:
    TeacherDesk(std::string key, Classroom room) : key_(std::move(key)), room_(std::move(room)) {}

    // True for a path that belongs to the desk (/teacher and under it).
    static bool owns(std::string_view path);

    // The answer to a plain request for the desk: 403 and nothing more without the key.
    http::response<http::string_body> answer(const http::request<http::empty_body>& request);

    // A WebSocket upgrade for the desk; the stream is the connection's.
    awaitable<void> upgrade(beast::tcp_stream stream, http::request<http::empty_body> request);

    std::vector<std::shared_ptr<Seat>> seats() const { return room_.seats(); }
    // The class as the page is told it now, and this server's part of it.
    ClassView view() const;
    ClassView local_view() const;
    SeatRow row(Seat& seat) const;

  private:
    bool allowed(const http::request<http::empty_body>& request) const;
    std::shared_ptr<Seat> find(int number) const;

    std::string key_;
    Classroom room_;
};

} // namespace zelvane::web
