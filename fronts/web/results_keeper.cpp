// The results kept for the server: every second each seat's progress record is looked at, and a
// lesson that returned or a test round that was done since the last look goes to the store as a
// result (with the learner's name and the seat); every round the seats' live state goes too, so
// that the other servers of the class see them.
#include "results_keeper.h"

#include <chrono>
#include <map>
#include <set>

#include "zelvane/progress.h"
#include "zelvane/results.h"

namespace zelvane::web {
namespace {

std::int64_t unix_seconds(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

class StoreKeeper final : public ResultsKeeper {
  public:
    StoreKeeper(std::unique_ptr<results::Store> store, std::string server, bool shared)
        : store_(std::move(store)), server_(std::move(server)), shared_(shared) {}

    void round(const std::vector<std::shared_ptr<Seat>>& seats) override {
        std::vector<results::SeatRecord> live;
        std::map<int, Seen> still;
        for (const auto& seat : seats) {
            if (seat->over()) continue;
            const auto progress = look(*seat);
            still[seat->number()] = seen_[seat->number()];
            results::SeatRecord record;
            record.server = server_;
            record.seat = std::to_string(seat->number());
            record.name = seat->learner();
            record.since = unix_seconds(seat->since());
            record.last_input = unix_seconds(seat->last_input());
            if (progress) results::fill_seat(record, *progress);
            live.push_back(std::move(record));
        }
        seen_ = std::move(still);
        store_->publish(server_, std::move(live));
    }

    void last_look(Seat& seat) override {
        look(seat);
        seen_.erase(seat.number());
    }

    DatabaseState database() const override {
        return store_->reachable() ? DatabaseState::Ok : DatabaseState::Unreachable;
    }

    std::optional<ClassView> shared_class(const ClassView& local) const override {
        if (!shared_) return std::nullopt;
        ClassView view = local;
        std::set<std::string> servers(local.servers.begin(), local.servers.end());
        // this server's seats as they are now; the others' as their servers last wrote them
        for (const results::SeatRecord& record : store_->class_seats()) {
            if (record.server == local.server) continue;
            SeatRow row;
            row.server = record.server;
            row.seat = std::atoi(record.seat.c_str());
            row.name = record.name;
            row.since_ms = record.since * 1000;
            row.input_ms = record.last_input * 1000;
            take_seat_record(record, row);
            view.seats.push_back(std::move(row));
            servers.insert(record.server);
        }
        view.servers.assign(servers.begin(), servers.end());
        return view;
    }

    std::optional<std::string> csv() override {
        // a database that does not answer is not waited for: the page says so
        if (!store_->reachable()) return std::nullopt;
        auto lessons = store_->lessons();
        auto tests = store_->tests();
        if (!lessons || !tests) return std::nullopt;
        return results::to_csv(*lessons, *tests);
    }

  private:
    struct Seen {
        std::uint32_t lessons_ended = 0, tests_done = 0;
    };

    // The seat's progress record; a result that came since the last look goes to the store.
    std::optional<Progress> look(Seat& seat) {
        auto progress = read_progress(seat.machine());
        if (!progress) return progress;
        Seen& seen = seen_[seat.number()];
        const std::string number = std::to_string(seat.number());
        if (progress->lessons_ended != seen.lessons_ended) {
            results::LessonRecord record = results::lesson_record(*progress);
            record.server = server_, record.seat = number, record.name = seat.learner();
            store_->add(std::move(record));
        }
        if (progress->tests_done != seen.tests_done) {
            results::TestRecord record = results::test_record(*progress);
            record.server = server_, record.seat = number, record.name = seat.learner();
            store_->add(std::move(record));
        }
        seen = {progress->lessons_ended, progress->tests_done};
        return progress;
    }

    std::unique_ptr<results::Store> store_;
    std::string server_;
    bool shared_;
    std::map<int, Seen> seen_;
};

} // namespace

std::unique_ptr<ResultsKeeper> open_results(const std::string& where, const std::string& server, std::string* error) {
    auto store = results::Store::open(where, {}, error);
    if (!store) return nullptr;
    // a PostgreSQL database is there for the class's other servers; a SQLite file is this server's own
    const bool shared = where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
    return std::make_unique<StoreKeeper>(std::move(store), server, shared);
}

} // namespace zelvane::web
